/*
 * Wraps one SQLite prepared statement: the constructor compiles it, bind() fills parameters
 * counted from 1, step() runs it row by row. Call reset() before binding again, since SQLite
 * refuses a bind on a statement still being stepped.
 */
#include "platform/driver/Statement.h"

#include <sqlite3.h>

namespace fund::driver {

Statement::Statement(sqlite3* db, const std::string& sql) : m_sql(sql) {
    // On failure m_stmt stays null and only m_prepared tells why.
    m_prepared = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &m_stmt, nullptr);
}

Statement::~Statement() {
    // Finalizing null does nothing, so a failed prepare needs no test here.
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bind(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
}

void Statement::bind(int index, std::string_view utf8) {
    // A null pointer would bind NULL, and an empty text is not NULL.
    sqlite3_bind_text64(m_stmt, index, utf8.empty() ? "" : utf8.data(), utf8.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

void Statement::bindKept(int index, std::string_view utf8) {
    sqlite3_bind_text64(m_stmt, index, utf8.empty() ? "" : utf8.data(), utf8.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void Statement::bind(int index, const KeyValue& value) {
    // What is held goes before the declared type: a NULL in an Integer key binds as NULL, not as
    // value.integer.
    if (value.held == KeyValue::Held::Null) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    if (value.held == KeyValue::Held::Blob) {
        sqlite3_bind_blob64(m_stmt, index, value.text.data(), value.text.size(), SQLITE_TRANSIENT);
        return;
    }
    switch (value.type) {
    case StoredType::Integer:
        bind(index, value.integer);
        break;
    case StoredType::Real:
        bind(index, value.real);
        break;
    case StoredType::Text:
        bind(index, std::string_view(value.text));
        break;
    }
}

int Statement::step() {
    return sqlite3_step(m_stmt);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps bindings; clearing them drops the pointers bindKept() left.
    sqlite3_clear_bindings(m_stmt);
}

} // namespace fund::driver
