/*
 * Gives the driver tests two file layouts, a way to move a Client in and out of a record buffer,
 * and a temporary directory with an opened station on it. A test first makes a TempDir, which
 * registers its path with the test server, then builds stations on that path. A station's add()
 * passes a Client through put() into the shared record buffer, from which its File writes. After a
 * read, take() turns the same buffer back into a Client for comparison. Driver errors stay in the
 * connection, and the constructor and add() turn them into exceptions.
 */
#include "ClientFile.h"

#include "TestServer.h"
#include "platform/text/Cp1251.h"

#include <cstdlib>
#include <ostream>
#include <stdexcept>

namespace fund::driver::testing {

// Built on the first call and shared afterwards, so the references handed to records and files
// stay valid.
const FileDeclaration& clientDeclaration() {
    static const FileDeclaration declaration = [] {
        FileDeclaration s;
        s.label = "Client";
        s.prefix = "CLI";
        s.diskName = "CLIENT";
        // The order must match ClientField, whose values serve as field indexes: NOM is 1, the
        // second entry here. PLOB has two decimal places and travels as hundredths, so 12.5 is
        // 1250 in a Client.
        s.fields = {
            {"NUM", FieldType::Decimal, 5, 0},    {"NOM", FieldType::Text, 20, 0},
            {"KREDIT", FieldType::Decimal, 7, 0}, {"SKREDIT", FieldType::Decimal, 3, 0},
            {"DATA", FieldType::Date, 0, 0},      {"SOCIAL", FieldType::Byte, 0, 0},
            {"SD", FieldType::Byte, 0, 0},        {"PLOB", FieldType::Decimal, 5, 2},
        };
        // Likewise in the order of ClientKey. The true beside SD makes that part descending.
        s.keys = {
            {"NUM_KEY", {{NUM, false}}, true, true},
            {"NOM_KEY", {{NOM, false}}},
            {"PODBOR_KEY", {{KREDIT, false}, {SKREDIT, false}, {DATA, false}, {SOCIAL, false}, {SD, true}}},
            {"PLOB_KEY", {{PLOB, false}}},
        };
        return s;
    }();
    return declaration;
}

// No enum names these fields, so callers use bare positions: 0 for N, 1 for NUM1.
const FileDeclaration& pairDeclaration() {
    static const FileDeclaration declaration = [] {
        FileDeclaration s;
        s.label = "Pair";
        s.prefix = "PAI";
        s.diskName = "PAIR";
        s.fields = {{"N", FieldType::Decimal, 5, 0}, {"NUM1", FieldType::Decimal, 5, 0}};
        s.keys = {{"N_KEY", {{0, false}}, true, true}};
        return s;
    }();
    return declaration;
}

Client client(std::int64_t num, std::string nom, std::int64_t kredit, std::int64_t skredit, std::int64_t data,
              std::int64_t social, std::int64_t sd, std::int64_t plob) {
    return Client{num, std::move(nom), kredit, skredit, data, social, sd, plob};
}

// Clearing first keeps values of an earlier read out of the new record. A name that Windows-1251
// cannot hold throws with the buffer already cleared and only NUM set.
void put(RecordBuffer& buffer, const Client& client) {
    buffer.clear();
    buffer.setNumber(NUM, client.num);
    const auto nom = text::toCp1251(client.nom);
    if (!nom) {
        throw std::invalid_argument("not Windows-1251: " + client.nom);
    }
    buffer.setText(NOM, *nom);
    buffer.setNumber(KREDIT, client.kredit);
    buffer.setNumber(SKREDIT, client.skredit);
    buffer.setNumber(DATA, client.data);
    buffer.setNumber(SOCIAL, client.social);
    buffer.setNumber(SD, client.sd);
    buffer.setNumber(PLOB, client.plob);
}

// Trailing blanks are trimmed before conversion, so a name compares equal to the one put in unless
// that ended in blanks itself.
Client take(const RecordBuffer& buffer) {
    return Client{buffer.number(NUM),    text::fromCp1251(text::trimRight(buffer.text(NOM))),
                  buffer.number(KREDIT), buffer.number(SKREDIT),
                  buffer.number(DATA),   buffer.number(SOCIAL),
                  buffer.number(SD),     buffer.number(PLOB)};
}

std::ostream& operator<<(std::ostream& out, const Client& c) {
    return out << "{" << c.num << " '" << c.nom << "' " << c.kredit << " " << c.skredit << " " << c.data
               << " " << c.social << " " << c.sd << " " << c.plob << "}";
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fund-driver-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    m_path = pattern;
    fund::testing::useTestServer(m_path);
}

// The server lets go of the directory before its files are removed. A failed removal ends up in
// ec, since a destructor must not throw.
TempDir::~TempDir() {
    fund::testing::dropTestServer(m_path);
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

// The file is built from the connection and the record, so both must stay declared before it. A
// missing file is created only when asked for, then opened again; other errors also get a second
// open, and throw if that fails.
ClientStation::ClientStation(const std::filesystem::path& directory, bool create)
    : connection(directory), record(clientDeclaration()), file(connection, clientDeclaration(), record) {
    file.open();
    if (create && connection.error().code == FileNotFound) {
        file.create();
        if (!connection.error().ok()) {
            throw std::runtime_error("create failed: " + connection.error().text);
        }
    } else if (connection.error().ok()) {
        return;
    }
    file.open();
    if (!connection.error().ok()) {
        throw std::runtime_error("open failed: " + connection.error().text + " " +
                                 connection.error().driverText);
    }
}

void ClientStation::add(const Client& client) {
    put(record, client);
    file.add();
    if (!connection.error().ok()) {
        throw std::runtime_error("add failed: " + connection.error().text);
    }
}

} // namespace fund::driver::testing
