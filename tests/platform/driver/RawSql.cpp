#include "RawSql.h"

#include "TestServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vector>

namespace fund::driver::testing {
namespace {

// Stops at limit rows, so a caller wanting one value does not step through the whole result. SQL
// that cannot be prepared gives no rows, the same as an empty result.
std::vector<std::string> rows(const std::filesystem::path& file, const std::string& sql, std::size_t limit) {
    sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::string> out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (out.size() < limit && sqlite3_step(stmt) == SQLITE_ROW) {
            std::string& row = out.emplace_back();
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row += (c > 0 ? "|" : "") + std::string(text ? text : "NULL");
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

} // namespace

void rawSql(const std::filesystem::path& file, const std::string& sql) {
    if (fund::testing::testsOnServer()) {
        fund::testing::serverSql(file.parent_path(), sql);
        return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

std::string rawRows(const std::filesystem::path& file, const std::string& sql) {
    if (fund::testing::testsOnServer()) {
        return fund::testing::serverSql(file.parent_path(), sql);
    }
    std::string out;
    for (const std::string& row : rows(file, sql, SIZE_MAX)) {
        out += row + ";";
    }
    return out;
}

std::vector<std::int64_t> rawNumbers(const std::filesystem::path& file, const std::string& sql) {
    const std::string rows = rawRows(file, sql);
    std::vector<std::int64_t> numbers;
    for (std::size_t at = 0; at < rows.size();) {
        const std::size_t end = rows.find(';', at);
        numbers.push_back(std::stoll(rows.substr(at, end - at)));
        at = end + 1;
    }
    return numbers;
}

std::string rawValue(const std::filesystem::path& file, const std::string& sql) {
    const std::vector<std::string> first = rows(file, sql, 1);
    return first.empty() ? std::string() : first.front();
}

} // namespace fund::driver::testing
