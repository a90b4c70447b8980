/*
 * Pairs a directory with its server schema, when the tests run on the server, for the lifetime of
 * one object.
 */
#include "TempDir.h"

#include "TestServer.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fund::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fund-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    m_path = pattern;
    useTestServer(m_path);
}

TempDir::~TempDir() {
    dropTestServer(m_path);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace fund::testing
