#pragma once

// A prepared statement that is always reset after use, so no read stays open between calls.

#include "platform/driver/Schema.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace fund::driver {

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The prepare result (SQLITE_OK when usable).
    int prepared() const { return m_prepared; }
    sqlite3_stmt* handle() const { return m_stmt; }
    const std::string& sql() const { return m_sql; }

    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, std::string_view utf8);
    // Not copied: the text must stay as it is until the statement is reset.
    void bindKept(int index, std::string_view utf8);
    void bind(int index, const KeyValue& value);
    int step();
    void reset();

private:
    sqlite3_stmt* m_stmt = nullptr;
    std::string m_sql;
    int m_prepared = 0;
};

} // namespace fund::driver
