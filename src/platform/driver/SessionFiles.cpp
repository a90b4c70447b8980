#include "platform/driver/SessionFiles.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sqlite3.h>
#include <string>
#include <system_error>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define FUND_POSIX_SESSIONS 1
#endif

namespace fund::driver {
namespace fs = std::filesystem;

namespace {

constexpr const char* sessionPrefix = ".fund-";
constexpr const char* sessionSuffix = ".session";
// An unlocked, still empty session file may be one being born (created, not yet locked).
constexpr auto newbornAge = std::chrono::minutes(1);

// The paths removed at exit and on a signal, kept where a signal handler can read them
// without allocating: a slot is written while `state` is 1 and read only while it is 2.
struct Slot {
    std::atomic<int> state{0};
    char path[4096] = {};
    char journal[4096 + 8] = {};
};
Slot slots[64];

int claimSlot(const fs::path& path) {
    const std::string p = path.string();
    if (p.size() + 9 > sizeof Slot::path) {
        return -1;
    }
    for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
        int expected = 0;
        if (slots[i].state.compare_exchange_strong(expected, 1)) {
            std::snprintf(slots[i].path, sizeof slots[i].path, "%s", p.c_str());
            std::snprintf(slots[i].journal, sizeof slots[i].journal, "%s-journal", p.c_str());
            slots[i].state.store(2);
            return i;
        }
    }
    return -1; // more sessions than slots: this one is left to the next opening
}

bool ownSession(const fs::path& path) {
    for (const Slot& slot : slots) {
        if (slot.state.load() == 2 && path.string() == slot.path) {
            return true;
        }
    }
    return false;
}

void releaseSlot(int slot) {
    if (slot >= 0) {
        slots[slot].state.store(0);
    }
}

#ifdef FUND_POSIX_SESSIONS

void removeAllNow() {
    for (Slot& slot : slots) {
        if (slot.state.load() == 2) {
            ::unlink(slot.path);
            ::unlink(slot.journal);
        }
    }
}

extern "C" void onTerminatingSignal(int signal) {
    removeAllNow(); // unlink() only: safe in a signal handler
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Byte 0 of the session's database is never locked by SQLite itself (its locks lie at 1 GB).
bool lockByte(int fd, bool wait) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
#ifdef F_OFD_SETLK
    // a lock of the open file description: no other descriptor of this process drops it
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0;
#else
    return ::fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock) == 0;
#endif
}

// True when the session's program no longer runs: its lock is free and the file is not one
// whose program is still setting it up.
bool abandoned(const fs::path& session) {
    const int fd = ::open(session.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool free = lockByte(fd, false);
    struct stat info {};
    const bool stat = ::fstat(fd, &info) == 0;
    ::close(fd); // our probe's lock goes with it
    if (!free || !stat) {
        return false;
    }
    if (info.st_size > 0) {
        return true; // its program wrote it only after taking the lock
    }
    const auto modified = std::chrono::system_clock::from_time_t(info.st_mtime);
    return std::chrono::system_clock::now() - modified > newbornAge;
}

#else

void removeAllNow() {
    for (Slot& slot : slots) {
        if (slot.state.load() == 2) {
            std::remove(slot.path);
            std::remove(slot.journal);
        }
    }
}

bool abandoned(const fs::path&) {
    return false; // without a lock to ask, another program's session is never taken for dead
}

#endif

std::string randomName() {
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
    char name[48];
    std::snprintf(name, sizeof name, "%s%016llx%s", sessionPrefix, static_cast<unsigned long long>(random()),
                  sessionSuffix);
    return name;
}

bool isSession(const std::string& name) {
    return name.size() > std::strlen(sessionPrefix) + std::strlen(sessionSuffix) &&
           name.starts_with(sessionPrefix) && name.ends_with(sessionSuffix);
}

// Reading a data file rolls back its hot journal (SQLite does so before the first read).
// A journal still there then was never hot (its writer died before it held anything): it
// is removed under the file's write lock, which no live writer can hold meanwhile.
void recoverJournal(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return;
    }
    sqlite3_busy_timeout(db, 2000);
    std::error_code ec;
    const fs::path journal = file.string() + "-journal";
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK &&
        fs::exists(journal, ec)) {
        sqlite3_busy_timeout(db, 0);
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            fs::remove(journal, ec);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close_v2(db);
}

// The journals a super-journal names, one NUL-terminated path after another.
std::vector<fs::path> childJournals(const fs::path& superJournal) {
    std::ifstream in(superJournal, std::ios::binary);
    std::vector<fs::path> out;
    std::string name;
    while (std::getline(in, name, '\0')) {
        if (!name.empty()) {
            out.emplace_back(name);
        }
    }
    return out;
}

// Removes a dead session's super-journals that no journal needs any more; false when one
// is still needed (its rollback could not be done yet), so the session stays too.
bool removeSpentSuperJournals(const fs::path& session) {
    std::error_code ec;
    const std::string stem = session.filename().string() + "-mj";
    bool allGone = true;
    for (const auto& entry : fs::directory_iterator(session.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(stem)) {
            continue;
        }
        bool needed = false;
        for (const fs::path& child : childJournals(entry.path())) {
            needed = needed || fs::exists(child, ec);
        }
        if (needed) {
            allGone = false;
        } else {
            fs::remove(entry.path(), ec);
        }
    }
    return allGone;
}

} // namespace

SessionFile::SessionFile(const fs::path& directory) {
    std::error_code ec;
    // beside the data files; a directory that does not exist (yet) still gets a session
    const fs::path base = fs::is_directory(directory, ec) ? directory : fs::temp_directory_path(ec);
#ifdef FUND_POSIX_SESSIONS
    for (int attempt = 0; attempt < 16 && m_lock < 0; ++attempt) {
        const fs::path candidate = base / randomName();
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            continue;
        }
        if (!lockByte(fd, true)) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return;
        }
        m_lock = fd;
        m_path = candidate;
    }
#else
    for (int attempt = 0; attempt < 16 && m_path.empty(); ++attempt) {
        const fs::path candidate = base / randomName();
        if (!fs::exists(candidate, ec)) {
            m_path = candidate;
        }
    }
#endif
    m_slot = claimSlot(m_path);
}

SessionFile::~SessionFile() {
    releaseSlot(m_slot);
    if (!m_path.empty()) {
        std::error_code ec;
        fs::remove(m_path, ec);
        fs::remove(m_path.string() + "-journal", ec);
    }
#ifdef FUND_POSIX_SESSIONS
    if (m_lock >= 0) {
        ::close(m_lock); // only now: until the file is gone it must not look abandoned
    }
#endif
}

void recoverLeftovers(const fs::path& directory) {
    std::error_code ec;
    std::vector<fs::path> sessions;
    std::vector<fs::path> journaled;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        const std::string name = entry.path().filename().string();
        if (isSession(name)) {
            sessions.push_back(entry.path());
        } else if (name.ends_with("-journal") && !name.starts_with(sessionPrefix)) {
            journaled.push_back(directory / name.substr(0, name.size() - 8));
        }
    }
    std::vector<fs::path> dead;
    for (const fs::path& session : sessions) {
        // never probed when ours: closing the probe would drop SQLite's own locks on it
        if (!ownSession(session) && abandoned(session)) {
            dead.push_back(session);
        }
    }
    if (dead.empty()) {
        return;
    }
    // First the data: a hot journal is rolled back while its super-journal is still there.
    for (const fs::path& file : journaled) {
        if (fs::exists(file, ec)) {
            recoverJournal(file);
        }
    }
    for (const fs::path& session : dead) {
        if (removeSpentSuperJournals(session)) {
            fs::remove(session.string() + "-journal", ec);
            fs::remove(session, ec);
        }
    }
}

void removeSessionFilesOnExit() {
    static const bool installed = [] {
        std::atexit(removeAllNow);
#ifdef FUND_POSIX_SESSIONS
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction action {};
            action.sa_handler = onTerminatingSignal;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
#endif
        return true;
    }();
    (void)installed;
}

} // namespace fund::driver
