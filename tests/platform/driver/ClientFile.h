#pragma once

// A small client-like layout for the driver tests: a unique number, a case-blind surname,
// an optional five-part queue key ending in a descending byte, a decimal with places.

#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "platform/driver/FileDeclaration.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fund::driver::testing {

enum ClientField { NUM, NOM, KREDIT, SKREDIT, DATA, SOCIAL, SD, PLOB };
enum ClientKey { NUM_KEY, NOM_KEY, PODBOR_KEY, PLOB_KEY };

const FileDeclaration& clientDeclaration();
// A second layout, for transactions over two files.
const FileDeclaration& pairDeclaration();

struct Client {
    std::int64_t num = 0;
    std::string nom; // UTF-8
    std::int64_t kredit = 0;
    std::int64_t skredit = 0;
    std::int64_t data = 0;
    std::int64_t social = 0;
    std::int64_t sd = 0;
    std::int64_t plob = 0; // hundredths

    friend bool operator==(const Client&, const Client&) = default;
};

Client client(std::int64_t num, std::string nom = {}, std::int64_t kredit = 0, std::int64_t skredit = 0,
              std::int64_t data = 0, std::int64_t social = 0, std::int64_t sd = 0, std::int64_t plob = 0);
void put(RecordBuffer& buffer, const Client& client);
Client take(const RecordBuffer& buffer);
std::ostream& operator<<(std::ostream& out, const Client& client);

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// One connection with the client file created and open.
struct ClientStation {
    explicit ClientStation(const std::filesystem::path& directory, bool create = true);
    void add(const Client& client);

    Connection connection;
    GenericRecord record;
    File file;
};

} // namespace fund::driver::testing
