/*
 * Runs SQLite's quick_check on an attached database under a time budget and remembers the outcome
 * per path for the whole process. Two maps behind one mutex hold that memory: the stamps of files
 * that passed, and the paths known to be damaged. checkStructure() first compares the file's
 * present stamp with the stored one, and only on a mismatch runs the check, with a Deadline thread
 * ready to interrupt it.
 */
#include "platform/driver/StructureCheck.h"

#include "platform/driver/Schema.h"
#include "platform/driver/Statement.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <thread>

namespace fund::driver {
namespace {

// What a file looked like when it last passed a whole check: any commit moves the change
// counter, so an unchanged counter and size mean the same pages.
struct Stamp {
    std::uint32_t counter = 0;
    std::int64_t size = 0;
    bool operator==(const Stamp&) const = default;
};

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, Stamp>& passed() {
    static std::map<std::string, Stamp> m;
    return m;
}
std::set<std::string>& damaged() {
    static std::set<std::string> s;
    return s;
}

bool stampOf(sqlite3* db, const std::string& alias, Stamp& stamp) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, alias.c_str(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        // A database with no open file behind it gets no stamp, so its result is never cached.
        return false;
    }
    unsigned char b[4] = {0, 0, 0, 0};
    sqlite3_int64 size = 0;
    // The change counter is four big-endian bytes at offset 24 of the header: 00 00 01 02 gives
    // 258. A file too short to hold them fails the read and gets no stamp.
    if (file->pMethods->xRead(file, b, 4, 24) != SQLITE_OK ||
        file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        return false;
    }
    stamp.counter = static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                    static_cast<std::uint32_t>(b[2]) << 8 | static_cast<std::uint32_t>(b[3]);
    stamp.size = size;
    return true;
}

// Interrupts the connection's running statement once the budget is spent, unless told to
// stand down first.
class Deadline {
public:
    Deadline(sqlite3* db, int milliseconds)
        : m_thread([this, db, milliseconds] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [this] { return m_over; })) {
                  sqlite3_interrupt(db);
              }
          }) {}
    // Setting m_over under the mutex means the waiting thread cannot miss it, and the join means
    // no interrupt can hit a statement run after this object is gone.
    ~Deadline() {
        {
            std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_thread; // last: it uses the members above
};

} // namespace

bool isDamageCode(int sqliteCode) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xFF is 11, SQLITE_CORRUPT.
    const int primary = sqliteCode & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void markDamaged(const std::string& path) {
    std::lock_guard lock(registryMutex());
    damaged().insert(path);
    // Forgetting the stamp forces the next checkStructure() to read the file again even if it has
    // not changed.
    passed().erase(path);
}

bool markedDamaged(const std::string& path) {
    std::lock_guard lock(registryMutex());
    return damaged().count(path) != 0;
}

StructureCheck checkStructure(sqlite3* db, const std::string& alias, const std::string& path) {
    Stamp stamp;
    // Taken before the check: if the counter or size moves while it runs, the stored stamp no
    // longer matches and the next call checks again.
    const bool stamped = stampOf(db, alias, stamp);
    {
        std::lock_guard lock(registryMutex());
        const auto it = passed().find(path);
        if (stamped && it != passed().end() && it->second == stamp && damaged().count(path) == 0) {
            return StructureCheck::Whole;
        }
    }
    // The mutex is not held from here on, so a slow check does not block other threads, and
    // markDamaged() below can lock it itself. The argument 1 stops at the first problem.
    Statement check(db, "PRAGMA " + Schema::quote(alias) + ".quick_check(1)");
    int rc = check.prepared();
    std::string verdict;
    if (rc == SQLITE_OK) {
        const Deadline deadline(db, structureCheckBudgetMs);
        rc = check.step();
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.handle(), 0));
            // Copied because SQLite's text pointer dies with the statement.
            verdict = text != nullptr ? text : "";
        }
    }
    if (rc == SQLITE_ROW && verdict == "ok") {
        std::lock_guard lock(registryMutex());
        damaged().erase(path);
        if (stamped) {
            passed()[path] = stamp;
        }
        return StructureCheck::Whole;
    }
    // A row other than "ok" describes a problem found; the codes cover a file too broken for the
    // check to run through.
    if (rc == SQLITE_ROW || isDamageCode(rc) || isDamageCode(sqlite3_extended_errcode(db))) {
        markDamaged(path);
        return StructureCheck::Damaged;
    }
    // out of time, or busy: what was not checked is caught when it is read
    return markedDamaged(path) ? StructureCheck::Damaged : StructureCheck::Unfinished;
}

} // namespace fund::driver
