#pragma once

// What a connection holds: the SQLite handle with its session database, the files attached
// to it, the error of the last call and the test fault. Shared by the driver's sources only.

#include "platform/driver/ChangeObserver.h"
#include "platform/driver/Connection.h"
#include "platform/driver/FaultInjection.h"
#include "platform/driver/File.h"
#include "platform/driver/SessionFiles.h"
#include "platform/driver/Statement.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fund::driver {

// Moves whenever any connection of this process commits a change: another connection's
// read-ahead then checks its file at once instead of only once its batch has aged.
std::uint64_t processCommits();
void noteProcessCommit();

struct Connection::Impl {
    explicit Impl(std::filesystem::path dir);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Inline, as the fault test below, since every record read calls both; only what a
    // failure left is cleared.
    void succeed() {
        if (error.code != NoError || error.driverCode != 0 || !error.text.empty() || !error.driverText.empty()) {
            error = ErrorState{};
        }
    }
    void fail(int code);
    // 90 with SQLite's code and message for the handle's last failure.
    void failSqlite();
    void failDriver(int driverCode, std::string driverText);
    // Maps a failed statement's result to the error it stands for (40 for a duplicate, else 90).
    void failStatement(int rc);
    // True when this call is the one a test fault picked; the error is then already set.
    bool injected(Operation operation) { return fault && injectedNow(operation); }
    bool injectedNow(Operation operation);

    int exec(const std::string& sql);
    // One read transaction around the statements of one read-ahead: one lock, one check of
    // the file instead of one per statement. False (nothing begun) inside a transaction.
    bool beginRead();
    void endRead();
    void useBusyWait(int milliseconds);
    void restoreBusyWait();
    // The database files attached under `alias` that no file uses any more are detached.
    void detachUnused();
    // BEGIN and the write locks: the observer's file first, then `locks` (alias, statement)
    // sorted, so two connections never wait on each other. False: nothing begun, error set.
    bool beginLocked(std::vector<std::pair<std::string, std::string>> locks, int timeoutMs);
    // COMMIT after the observer's last word; false (rolled back or still open, error set).
    bool commitObserved();
    void rollbackObserved();

    struct Attachment {
        std::string alias;
        int users = 0;
    };
    struct Fault {
        Operation operation = Operation::Open;
        int remaining = 0;
        int code = 0;
        int times = 1;
    };

    std::filesystem::path directory;
    std::unique_ptr<SessionFile> session; // held while the connection lives
    std::filesystem::path sessionPath;
    sqlite3* db = nullptr;
    ErrorState error;
    int busyMs = 5000;
    // Moves on every change made through this connection, so read-ahead can tell.
    std::uint64_t generation = 0;
    // Moves whenever this connection begins or ends a transaction: rows read ahead inside
    // the one still open cannot have been changed by anyone else (its read lock keeps every
    // other writer from committing to their file).
    std::uint64_t transactions = 0;
    bool inTransaction() const;
    std::map<std::string, Attachment> attachments; // by upper-case disk name
    std::vector<File::Impl*> files;
    std::optional<Fault> fault;
    ChangeObserver* observer = nullptr;
    std::unique_ptr<Statement> readBegin;
    std::unique_ptr<Statement> readEnd;
};

} // namespace fund::driver
