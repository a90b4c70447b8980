/*
 * Looks up the root page of a table or index in SQLite's schema table, then writes zeros over that
 * page with plain file access. The lookup's connection is closed before the write, and the page
 * size and change counter are taken from the 100-byte file header.
 */
#include "DamagedPage.h"

#include <cstdint>
#include <fstream>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace fund::testing {
namespace {

int rootPage(const std::filesystem::path& file, const std::string& where, const std::string& name) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT rootpage FROM sqlite_schema WHERE " + where;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const int page = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // 0 means that no row was found; page 1 is the root of the schema table itself, so no other
    // b-tree starts there.
    if (page <= 1) {
        throw std::runtime_error("no such b-tree in " + file.string());
    }
    return page;
}

} // namespace

int tableRootPage(const std::filesystem::path& file) {
    // The condition on ?1 holds for any text and only uses up the parameter that rootPage() binds.
    return rootPage(file, "type = 'table' AND ?1 = ?1 ORDER BY rootpage LIMIT 1", "");
}

int indexRootPage(const std::filesystem::path& file, const std::string& index) {
    return rootPage(file, "type = 'index' AND name = ?1", index);
}

void damagePage(const std::filesystem::path& file, int page, bool announce) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[100] = {};
    f.read(reinterpret_cast<char*>(header), sizeof header);
    // The size is stored big-endian: bytes 0x10 0x00 give 4096. 65536 does not fit into two bytes
    // and is stored as 1.
    std::size_t pageSize = static_cast<std::size_t>(header[16]) << 8 | header[17];
    if (pageSize == 1) {
        pageSize = 65536;
    }
    const std::vector<char> zeros(pageSize, 0);
    // Pages count from 1, so page 3 of a file with 4096-byte pages starts at offset 8192.
    f.seekp(static_cast<std::streamoff>((page - 1) * pageSize));
    f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    if (announce) {
        std::uint32_t counter =
            static_cast<std::uint32_t>(header[24]) << 24 | header[25] << 16 | header[26] << 8 | header[27];
        // The counter is big-endian too: 00 00 00 FF becomes 00 00 01 00.
        ++counter;
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(counter >> 24), static_cast<unsigned char>(counter >> 16),
            static_cast<unsigned char>(counter >> 8), static_cast<unsigned char>(counter)};
        f.seekp(24);
        f.write(reinterpret_cast<const char*>(bytes), 4);
    }
    // Stream failures stick, so this one check covers the open, the read, the seeks and the
    // writes.
    if (!f) {
        throw std::runtime_error("cannot damage " + file.string());
    }
}

void damageTableRoot(const std::filesystem::path& file, bool announce) {
    damagePage(file, tableRootPage(file), announce);
}

} // namespace fund::testing
