/*
 * Copies SQLite databases through the online backup interface and checks them, returning an empty
 * string for success and a message otherwise. CopyAtOneMoment attaches all sources to one
 * temporary connection, locks them with one read each, copies them one by one and then releases
 * them; if a writer is in the way it starts again with a new connection until the deadline.
 * CopyInto handles a single pair and retries only the backup step. Handle closes its database on
 * every return path.
 */
#include "platform/driver/ConsistentCopy.h"

#include "platform/driver/Schema.h"

#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace fund::driver {
namespace {

class Handle {
public:
    Handle(const std::string& path, int flags) {
        // A failed open normally still yields a handle, which carries the message and must be
        // closed by the destructor; it is null only when memory ran out.
        if (sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            m_error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        }
    }
    ~Handle() { sqlite3_close_v2(m_db); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    sqlite3* db() const { return m_db; }
    const std::string& openError() const { return m_error; }
    std::string message() const { return sqlite3_errmsg(m_db); }
    int exec(const std::string& sql) const {
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db = nullptr;
    std::string m_error;
};

std::string alias(std::size_t i) {
    return "copy" + std::to_string(i);
}

bool isBusy(int rc) {
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xFF = 5, which is SQLITE_BUSY.
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// Attaches every source; the main database is a private temporary one.
std::string attachAll(const Handle& h, const std::vector<CopyPair>& files, int& rc) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "ATTACH DATABASE ? AS " + Schema::quote(alias(i));
        sqlite3_prepare_v2(h.db(), sql.c_str(), -1, &stmt, nullptr);
        const std::string path = files[i].source.string();
        // The path is bound as a parameter, so quotes in a file name cannot break the statement.
        sqlite3_bind_text(stmt, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            return "не открывается " + path + ": " + h.message();
        }
    }
    rc = SQLITE_OK;
    return {};
}

// BEGIN, then one read of each file takes its shared lock: from here on no writer can
// commit to any of them until COMMIT. SQLITE_BUSY when a writer is in the way.
int lockAll(const Handle& h, std::size_t count) {
    // A plain BEGIN takes no lock by itself; the SELECTs below do.
    int rc = h.exec("BEGIN");
    for (std::size_t i = 0; rc == SQLITE_OK && i < count; ++i) {
        rc = h.exec("SELECT count(*) FROM " + Schema::quote(alias(i)) + ".sqlite_master");
    }
    if (rc != SQLITE_OK) {
        // Gives back the shared locks already taken on earlier files, so a waiting writer can
        // finish before the next try.
        h.exec("ROLLBACK");
    }
    return rc;
}

std::string copyOne(const Handle& source, std::size_t i, const std::filesystem::path& target) {
    std::error_code ec;
    // The old target is removed so the copy starts from an empty file. A missing one is no error,
    // hence the ignored ec.
    std::filesystem::remove(target, ec);
    Handle out(target.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!out.openError().empty()) {
        return "не создается " + target.string() + ": " + out.openError();
    }
    // The source is read through the connection that holds the read transaction, so the pages
    // belong to the moment lockAll fixed. Opening the file anew here would lose that.
    sqlite3_backup* backup = sqlite3_backup_init(out.db(), "main", source.db(), alias(i).c_str());
    if (backup == nullptr) {
        return "не копируется в " + target.string() + ": " + out.message();
    }
    // -1 copies all remaining pages in one call.
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        return "не копируется в " + target.string() + ": " + std::string(sqlite3_errstr(rc));
    }
    return {};
}

} // namespace

// With waitSeconds = 0 there is exactly one try, because the deadline is looked at only after a
// try has failed. The first failed copy ends the work, and targets written before it stay in
// place.
std::string CopyAtOneMoment(const std::vector<CopyPair>& files, int waitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    for (;;) {
        // Made anew for each try, so attachments from a try that failed halfway do not collide
        // with the same alias names.
        Handle h("", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!h.openError().empty()) {
            return h.openError();
        }
        // A short wait per try: holding some locks while waiting for the others could keep a
        // writer that holds those others from committing, so a try that waits gives all back.
        sqlite3_busy_timeout(h.db(), 100);
        int rc = SQLITE_OK;
        std::string error = attachAll(h, files, rc);
        if (error.empty()) {
            rc = lockAll(h, files.size());
        }
        // Covers both a busy attach and a busy lock. lockAll has rolled back by now, so no shared
        // lock is held during the sleep.
        if (isBusy(rc) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (!error.empty()) {
            return error;
        }
        if (rc != SQLITE_OK) {
            return "файлы заняты другой программой: " + std::string(sqlite3_errstr(rc));
        }
        for (std::size_t i = 0; i < files.size() && error.empty(); ++i) {
            error = copyOne(h, i, files[i].target);
        }
        // Runs after a failed copy too, so the sources are released either way.
        h.exec("COMMIT");
        return error;
    }
}

std::string CopyInto(const std::filesystem::path& source, const std::filesystem::path& target,
                     int waitSeconds) {
    // Handles are declared before the backup and outlive it: sqlite3_backup_finish must run before
    // either connection closes.
    Handle in(source.string(), SQLITE_OPEN_READONLY);
    if (!in.openError().empty()) {
        return "не открывается " + source.string() + ": " + in.openError();
    }
    Handle out(target.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!out.openError().empty()) {
        return "не открывается " + target.string() + ": " + out.openError();
    }
    sqlite3_backup* backup = sqlite3_backup_init(out.db(), "main", in.db(), "main");
    if (backup == nullptr) {
        return "не записывается " + target.string() + ": " + out.message();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    int rc = sqlite3_backup_step(backup, -1);
    // A busy or locked result does not end a backup, so the same object is stepped again. Other
    // errors leave the loop at once.
    while (isBusy(rc) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rc = sqlite3_backup_step(backup, -1);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        return "не записывается " + target.string() + ": " + std::string(sqlite3_errstr(rc));
    }
    return {};
}

std::string CheckDatabaseFile(const std::filesystem::path& file) {
    // Opening does not read the file, so one that is no database usually gets past this and fails
    // at the prepare or the step below.
    Handle h(file.string(), SQLITE_OPEN_READONLY);
    if (!h.openError().empty()) {
        return h.openError();
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(h.db(), "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) {
        return h.message();
    }
    std::string result;
    // A sound file gives the single row "ok"; otherwise the first row already describes a problem,
    // and one is enough for the message.
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        // Copied into a string here because the column's text is gone after sqlite3_finalize.
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    } else {
        result = h.message();
    }
    sqlite3_finalize(stmt);
    return result == "ok" ? std::string() : result;
}

} // namespace fund::driver
