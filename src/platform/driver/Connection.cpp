/*
 * Runs one connection over a working directory, on attached SQLite files or on a server's tables.
 * The constructor decides which of the two holders exists, and the public calls branch on it from
 * then on. On the SQLite side a write transaction passes through beginLocked and ends in
 * commitObserved or rollbackObserved; those consult the observer, move the counters that
 * read-ahead compares, and detach files nobody uses. Calls leave their outcome in the connection's
 * error state, so a failure's code must be taken from the handle before another SQLite call
 * replaces it.
 */
#include "platform/driver/Connection.h"

#include "platform/driver/ConnectionImpl.h"
#include "platform/driver/FileImpl.h"
#include "platform/driver/ServerConnection.h"
#include "platform/driver/ServerFile.h"
#include "platform/driver/SessionFiles.h"
#include "platform/driver/SortedRead.h"
#include "platform/text/Cp1251.h"

#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace fund::driver {
namespace {

// fund_fold(text): the folded copy kept beside a case-insensitive key component.
void foldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    // The text is asked for before its size: the conversion to UTF-8 happens in that call, and the
    // byte count then belongs to the converted form. An SQL NULL gives a null pointer and size 0,
    // and is folded as empty text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    const std::string folded =
        text::foldUtf8(std::string_view(text ? text : "", static_cast<std::size_t>(size)));
    // SQLITE_TRANSIENT makes SQLite take its own copy, as the folded string is gone when the
    // function returns.
    sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Shared by all connections of the process, which may live on different threads, hence atomic.
std::atomic<std::uint64_t> commitsOfThisProcess{0};

} // namespace

std::uint64_t processCommits() {
    return commitsOfThisProcess.load(std::memory_order_acquire);
}

void noteProcessCommit() {
    commitsOfThisProcess.fetch_add(1, std::memory_order_acq_rel);
}

Connection::Impl::Impl(std::filesystem::path dir) : directory(std::move(dir)) {
    recoverLeftovers(directory);
    session = std::make_unique<SessionFile>(directory);
    sessionPath = session->path();
    // NOMUTEX leaves out SQLite's own locking of the handle, so two threads must not use one
    // connection at the same time. The URI flag is what lets attach() pass "file:" names with an
    // access mode.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sessionPath.empty() ||
        sqlite3_open_v2(sessionPath.string().c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // Falling back to a private temporary database keeps single-file work going.
        sqlite3_close_v2(db);
        // A failed open can still hand back a handle, which had to be closed before the pointer is
        // used again.
        db = nullptr;
        sessionPath.clear();
        sqlite3_open_v2("", &db, flags, nullptr);
    } else {
        // written only now that the file is held: a session with content has its lock
        exec("PRAGMA user_version = 1");
    }
    sqlite3_busy_timeout(db, busyMs);
    // Functions belong to one handle, so each connection registers its own before any file is
    // attached. SQLITE_DETERMINISTIC promises that equal text gives an equal fold.
    sqlite3_create_function_v2(db, "fund_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction,
                               nullptr, nullptr, nullptr);
    registerSortedReadFunction(db);
}

// The order matters: the files let go of their prepared statements and of this connection first,
// then the connection's own statements go, then an open transaction is rolled back, and only then
// is the handle closed. File objects may outlive the connection; orphan() leaves them closed and
// without a pointer to it.
Connection::Impl::~Impl() {
    for (File::Impl* file : files) {
        file->orphan();
    }
    readBegin.reset();
    readEnd.reset();
    if (sqlite3_get_autocommit(db) == 0) {
        exec("ROLLBACK");
    }
    sqlite3_close_v2(db);
    session.reset(); // removes the session file
}

void Connection::Impl::fail(int code) {
    error = ErrorState{code, errorText(code), 0, {}};
}

void Connection::Impl::failDriver(int driverCode, std::string driverText) {
    error = ErrorState{FileSystemError, errorText(FileSystemError), driverCode, std::move(driverText)};
}

// Reads the handle's last error, so it must run before any further SQLite call on the handle, a
// ROLLBACK included.
void Connection::Impl::failSqlite() {
    failDriver(sqlite3_errcode(db), sqlite3_errmsg(db));
}

void Connection::Impl::failStatement(int rc) {
    // The step result is the plain constraint code; the extended code tells a duplicate key from
    // other constraints, which are reported as 90.
    if (rc == SQLITE_CONSTRAINT && sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_UNIQUE) {
        fail(CreatesDuplicateKey);
        return;
    }
    failSqlite();
}

// Needs a fault to be set. Calls of other operations are not counted. With remaining 3 and times
// 2, the first two calls pass, the third fails and sets remaining to 1, the fourth fails and
// clears the fault.
bool Connection::Impl::injectedNow(Operation operation) {
    if (fault->operation != operation || --fault->remaining > 0) {
        return false;
    }
    // Copied out because the fault may be cleared before the code is used.
    const int code = fault->code;
    if (--fault->times > 0) {
        fault->remaining = 1; // the next call fails too
    } else {
        fault.reset();
    }
    if (code == FileSystemError) {
        failDriver(SQLITE_IOERR, "disk I/O error (injected)");
    } else {
        fail(code);
    }
    return true;
}

// Returns SQLite's result and leaves the error state alone; the caller decides whether a failure
// counts.
int Connection::Impl::exec(const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

bool Connection::Impl::inTransaction() const {
    return sqlite3_get_autocommit(db) == 0;
}

// A plain BEGIN takes no lock yet: the first select inside takes the shared lock and the later
// ones go on under it. Call endRead() only after true, otherwise it would commit the caller's own
// transaction.
bool Connection::Impl::beginRead() {
    if (inTransaction()) {
        return false;
    }
    if (!readBegin) {
        readBegin = std::make_unique<Statement>(db, "BEGIN");
        readEnd = std::make_unique<Statement>(db, "COMMIT");
    }
    const int rc = readBegin->step();
    readBegin->reset();
    return rc == SQLITE_DONE;
}

// Nothing was written, so this COMMIT just gives the shared lock back.
void Connection::Impl::endRead() {
    readEnd->step();
    readEnd->reset();
}

void Connection::Impl::useBusyWait(int milliseconds) {
    sqlite3_busy_timeout(db, milliseconds);
}

// Takes busyMs as it is now, so a wait changed meanwhile by a RECOVER command holds.
void Connection::Impl::restoreBusyWait() {
    sqlite3_busy_timeout(db, busyMs);
}

void Connection::Impl::detachUnused() {
    if (sqlite3_get_autocommit(db) == 0) {
        return; // a running transaction still needs them; commit or rollback comes back here
    }
    for (auto it = attachments.begin(); it != attachments.end();) {
        if (it->second.users > 0) {
            ++it;
            continue;
        }
        exec("DETACH DATABASE " + Schema::quote(it->second.alias));
        // Erasing gives the next entry, so the loop does not advance by itself here.
        it = attachments.erase(it);
    }
}

Connection::Connection(std::filesystem::path directory) {
    // Asked before the directory is moved into either holder.
    if (std::optional<ServerAddress> server = serverFor(directory)) {
        m_server = std::make_unique<ServerConnection>(std::move(directory), std::move(*server));
    } else {
        m_impl = std::make_unique<Impl>(std::move(directory));
    }
}

Connection::~Connection() = default;

const std::filesystem::path& Connection::directory() const {
    return m_server ? m_server->directory() : m_impl->directory;
}

// Only valid while onServer() is false; on a server there is no object behind the pointer.
Connection::Impl& Connection::impl() {
    return *m_impl;
}

const ErrorState& Connection::error() const {
    return m_server ? m_server->error : m_impl->error;
}

bool Connection::inTransaction() const {
    return m_server ? m_server->inTransaction() : sqlite3_get_autocommit(m_impl->db) == 0;
}

int Connection::changeSocket() const {
    return m_server ? m_server->socket() : -1;
}

bool Connection::takeChanges() {
    return m_server && m_server->takeChanges();
}

void Connection::setChangeWake(std::function<void()> wake) {
    if (m_server) {
        m_server->wakeUp = std::move(wake);
    }
}

std::string Connection::serverRole() const {
    return m_server ? m_server->role() : std::string();
}

void Connection::setObserver(ChangeObserver* observer) {
    (m_server ? m_server->observer : m_impl->observer) = observer;
}

ChangeObserver* Connection::observer() const {
    return m_server ? m_server->observer : m_impl->observer;
}

bool Connection::Impl::beginLocked(std::vector<std::pair<std::string, std::string>> locks, int timeoutMs) {
    // Taking the write locks in one fixed order keeps two connections that lock the same
    // files from waiting on each other until both time out.
    std::sort(locks.begin(), locks.end());
    // Two file objects of one connection can share an attachment and so give the same pair twice;
    // after the sort the pairs are neighbours and one stays.
    locks.erase(std::unique(locks.begin(), locks.end()), locks.end());
    if (observer != nullptr) {
        // Every observed writer takes this one first, so it also orders what they record.
        File* lead = observer->prepareWrite();
        if (lead == nullptr) {
            return false;
        }
        const File::Impl& f = lead->impl();
        // The observer's file may also be among the caller's; its entry is taken out of the sorted
        // list so that it is locked once, and first.
        locks.erase(
            std::remove_if(locks.begin(), locks.end(), [&](const auto& l) { return l.first == f.alias; }),
            locks.end());
        locks.insert(locks.begin(), {f.alias, f.schema.lockSql(f.alias)});
    }
    // Moved before BEGIN, so rows read ahead under an earlier count are not taken for rows of this
    // transaction.
    ++transactions;
    if (exec("BEGIN") != SQLITE_OK) {
        failSqlite();
        return false;
    }
    // A negative timeout becomes 0, which means not waiting at all.
    useBusyWait(std::max(timeoutMs, 0));
    for (const auto& [alias, sql] : locks) {
        if (exec(sql) != SQLITE_OK) {
            // Recorded before the ROLLBACK, which would replace the handle's last error.
            failSqlite();
            exec("ROLLBACK");
            restoreBusyWait();
            detachUnused();
            return false;
        }
    }
    restoreBusyWait();
    succeed();
    return true;
}

bool Connection::Impl::commitObserved() {
    ++transactions; // ended, or (when it fails) perhaps rolled back
    // The observer is asked while its own writes can still join the transaction; false from it
    // turns the commit into a rollback.
    if (observer != nullptr && sqlite3_get_autocommit(db) == 0 && !observer->committing()) {
        // rollbackObserved() ends by clearing or replacing the error, so the reason for the
        // refusal is put back after it.
        const ErrorState failed = error;
        rollbackObserved();
        error = failed;
        return false;
    }
    if (exec("COMMIT") != SQLITE_OK) {
        failSqlite();
        return false;
    }
    // The generation voids this connection's batches, the process count makes other connections
    // check theirs.
    ++generation;
    noteProcessCommit();
    detachUnused();
    succeed();
    return true;
}

// Without a running transaction the ROLLBACK is skipped, but the observer is still told and the
// call succeeds.
void Connection::Impl::rollbackObserved() {
    ++transactions;
    if (sqlite3_get_autocommit(db) == 0 && exec("ROLLBACK") != SQLITE_OK) {
        failSqlite();
        return;
    }
    if (observer != nullptr) {
        observer->rolledBack();
    }
    // Rows read ahead inside the transaction may show changes that are now undone, so a rollback
    // voids batches too.
    ++generation;
    detachUnused();
    succeed();
}

void Connection::beginTransaction(std::span<File* const> files, int timeoutSeconds) {
    if (m_server) {
        ServerConnection& c = *m_server;
        if (c.injected(Operation::BeginTransaction)) {
            return;
        }
        std::vector<std::string> tables;
        for (File* file : files) {
            if (file == nullptr || !file->isOpen()) {
                c.fail(FileNotOpen);
                return;
            }
            tables.push_back(file->server().tableName());
        }
        c.begin(std::move(tables), std::max(timeoutSeconds, 0) * 1000);
        return;
    }
    Impl& c = *m_impl;
    if (c.injected(Operation::BeginTransaction)) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> locks; // alias, lock statement
    // All files are looked at before anything is begun, so one closed or damaged file leaves no
    // transaction behind. refusesWrite() has set the error itself.
    for (File* file : files) {
        if (file == nullptr || !file->isOpen()) {
            c.fail(FileNotOpen);
            return;
        }
        if (file->impl().refusesWrite()) {
            return;
        }
        locks.emplace_back(file->impl().alias, file->impl().schema.lockSql(file->impl().alias));
    }
    c.beginLocked(std::move(locks), std::max(timeoutSeconds, 0) * 1000);
}

void Connection::commit() {
    if (m_server) {
        if (!m_server->injected(Operation::Commit)) {
            m_server->commit();
        }
        return;
    }
    Impl& c = *m_impl;
    // An injected failure returns before COMMIT, so the transaction is still open for the caller
    // to roll back.
    if (c.injected(Operation::Commit)) {
        return;
    }
    c.commitObserved();
}

void Connection::rollback() {
    if (m_server) {
        m_server->rollback();
        return;
    }
    m_impl->rollbackObserved();
}

} // namespace fund::driver
