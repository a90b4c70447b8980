#include "platform/driver/ServerConnection.h"

#include "platform/driver/ConnectionImpl.h"
#include "platform/driver/Schema.h"
#include "platform/driver/ServerFile.h"
#include "platform/driver/ServerSchema.h"

#include <algorithm>
#include <cstring>
#include <libpq-fe.h>
#include <mutex>

namespace fund::driver {
namespace {

std::string trimmedMessage(const char* text) {
    std::string s = text != nullptr ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) {
        s.pop_back();
    }
    // libpq's multi-line texts read as one sentence in a message box
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

bool sqlState(const pg_result* result, const char* state) {
    const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return code != nullptr && std::strcmp(code, state) == 0;
}

// Commits of this program's connections per table ("schema.table"), seen by its other
// connections at once, before the server's notification arrives.
std::mutex commitsMutex;
std::map<std::string, std::uint64_t>& commitsOfThisProgram() {
    static std::map<std::string, std::uint64_t> commits;
    return commits;
}

void noteTableCommit(const std::string& table) {
    const std::lock_guard lock(commitsMutex);
    ++commitsOfThisProgram()[table];
}

std::uint64_t tableCommits(const std::string& table) {
    const std::lock_guard lock(commitsMutex);
    const auto it = commitsOfThisProgram().find(table);
    return it == commitsOfThisProgram().end() ? 0 : it->second;
}

} // namespace

void ServerResultDeleter::operator()(pg_result* result) const {
    PQclear(result);
}

ServerConnection::ServerConnection(std::filesystem::path directory, ServerAddress address)
    : m_directory(std::move(directory)), m_address(std::move(address)) {
    if (m_address.problem.empty()) {
        connect();
    }
}

ServerConnection::~ServerConnection() {
    for (ServerFile* file : files) {
        file->orphan();
    }
    if (m_conn != nullptr) {
        // an unfinished transaction ends with the session: the server rolls it back
        PQfinish(m_conn);
    }
}

void ServerConnection::connect() {
    m_conn = PQconnectdb(m_address.url.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        failDriver(0, "cannot connect to the database server: " + trimmedMessage(PQerrorMessage(m_conn)));
        PQfinish(m_conn);
        m_conn = nullptr;
        return;
    }
    PQsetClientEncoding(m_conn, "UTF8");
    // the server's notices (a cascade, an existing object) are no business of the operator
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    const std::string setup = "SET lock_timeout = " + std::to_string(busyMs) + "; LISTEN " +
                              Schema::quote(ServerSchema::channel(m_address.schema));
    ServerResult result(PQexec(m_conn, setup.c_str()));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        failDriver(0, "cannot connect to the database server: " + trimmedMessage(PQerrorMessage(m_conn)));
        PQfinish(m_conn);
        m_conn = nullptr;
        return;
    }
    // whatever changed while we were away: every list reads again
    for (auto& [table, count] : m_changes) {
        ++count;
    }
    ++generation;
    succeed();
}

std::string ServerConnection::role() const {
    const char* user = m_conn != nullptr ? PQuser(m_conn) : nullptr;
    return user != nullptr ? user : "";
}

bool ServerConnection::connected() {
    if (!m_address.problem.empty()) {
        failDriver(0, m_address.problem);
        return false;
    }
    if (m_conn != nullptr && PQstatus(m_conn) == CONNECTION_OK) {
        return true;
    }
    if (m_conn != nullptr) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_prepared.clear();
    connect();
    return m_conn != nullptr;
}

void ServerConnection::lost() {
    const std::string text = trimmedMessage(PQerrorMessage(m_conn));
    failDriver(0, "the connection to the database server was lost: " + text);
    m_prepared.clear();
    if (m_inTransaction) {
        // the server has rolled the transaction back
        m_inTransaction = false;
        m_touched.clear();
        ++generation;
        if (observer != nullptr) {
            const ErrorState kept = error;
            observer->rolledBack();
            error = kept;
        }
    }
}

void ServerConnection::fail(int code) {
    error = ErrorState{code, errorText(code), 0, {}};
}

void ServerConnection::failDriver(int driverCode, std::string driverText) {
    error = ErrorState{FileSystemError, errorText(FileSystemError), driverCode, std::move(driverText)};
}

void ServerConnection::failResult(const pg_result* result) {
    if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK) {
        lost();
        return;
    }
    if (sqlState(result, "23505")) {
        fail(CreatesDuplicateKey);
        return;
    }
    if (sqlState(result, "55P03") || sqlState(result, "40P01")) {
        // the same words as on the SQLite files, so the same messages follow
        failDriver(ServerLockedCode, "database is locked");
        return;
    }
    const char* text = result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(m_conn);
    failDriver(0, trimmedMessage(text));
}

bool ServerConnection::injected(Operation operation) {
    if (!fault || fault->operation != operation || --fault->remaining > 0) {
        return false;
    }
    const int code = fault->code;
    if (--fault->times > 0) {
        fault->remaining = 1;
    } else {
        fault.reset();
    }
    if (code == FileSystemError) {
        failDriver(10, "disk I/O error (injected)");
    } else {
        fail(code);
    }
    return true;
}

ServerResult ServerConnection::run(const std::string& sql, std::span<const std::string> parameters) {
    if (!connected()) {
        return nullptr;
    }
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        const std::string name = "fund" + std::to_string(m_prepared.size() + 1);
        ServerResult made(PQprepare(m_conn, name.c_str(), sql.c_str(), 0, nullptr));
        if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
            failResult(made.get());
            return nullptr;
        }
        it = m_prepared.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const std::string& p : parameters) {
        values.push_back(p.c_str());
    }
    return replied(ServerResult(PQexecPrepared(m_conn, it->second.c_str(), static_cast<int>(values.size()),
                                               values.data(), nullptr, nullptr, 0)));
}

bool ServerConnection::exec(const std::string& sql) {
    if (!connected()) {
        return false;
    }
    return replied(ServerResult(PQexec(m_conn, sql.c_str()))) != nullptr;
}

ServerResult ServerConnection::replied(ServerResult result) {
    notificationsWithReply();
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        failResult(result.get());
        return nullptr;
    }
    return result;
}

bool ServerConnection::begin(std::vector<std::string> tables, int timeoutMs) {
    if (m_inTransaction) {
        failDriver(1, "cannot start a transaction within a transaction");
        return false;
    }
    // the observer's table first, then the rest in one fixed order: two workstations that
    // lock the same tables never wait on each other
    std::string lead;
    if (observer != nullptr) {
        File* file = observer->prepareWrite();
        if (file == nullptr) {
            return false;
        }
        lead = Schema::quote(m_address.schema) + "." + Schema::quote(file->declaration().label);
        tables.erase(std::remove(tables.begin(), tables.end(), lead), tables.end());
    }
    std::sort(tables.begin(), tables.end());
    tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
    if (!lead.empty()) {
        tables.insert(tables.begin(), lead);
    }
    std::string sql = "BEGIN; SET LOCAL lock_timeout = " + std::to_string(std::max(timeoutMs, 1));
    if (!tables.empty()) {
        // writers of one table one at a time, as on the files; readers are never held up
        sql += "; LOCK TABLE ";
        for (std::size_t i = 0; i < tables.size(); ++i) {
            sql += (i > 0 ? ", " : "") + tables[i];
        }
        sql += " IN SHARE ROW EXCLUSIVE MODE";
    }
    if (!exec(sql)) {
        const ErrorState failed = error;
        if (m_conn != nullptr && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
            ServerResult undo(PQexec(m_conn, "ROLLBACK"));
        }
        error = failed;
        return false;
    }
    m_inTransaction = true;
    succeed();
    return true;
}

bool ServerConnection::commit() {
    if (!m_inTransaction) {
        succeed();
        return true;
    }
    if (observer != nullptr && !observer->committing()) {
        const ErrorState failed = error;
        rollback();
        error = failed;
        return false;
    }
    m_inTransaction = false;
    ServerResult result(PQexec(m_conn, "COMMIT"));
    const bool committed = PQresultStatus(result.get()) == PGRES_COMMAND_OK &&
                           std::strcmp(PQcmdStatus(result.get()), "COMMIT") == 0;
    ++generation;
    if (!committed) {
        // an aborted transaction answers COMMIT with ROLLBACK
        if (PQresultStatus(result.get()) == PGRES_COMMAND_OK) {
            failDriver(0, "the transaction was rolled back by the server");
        } else {
            failResult(result.get());
        }
        m_touched.clear();
        if (observer != nullptr) {
            const ErrorState failed = error;
            observer->rolledBack();
            error = failed;
        }
        return false;
    }
    noteProcessCommit();
    for (const std::string& label : m_touched) {
        noteTableCommit(m_address.schema + "." + label);
    }
    m_touched.clear();
    succeed();
    return true;
}

void ServerConnection::touched(const std::string& label) {
    if (!m_inTransaction) {
        noteTableCommit(m_address.schema + "." + label);
    } else if (std::find(m_touched.begin(), m_touched.end(), label) == m_touched.end()) {
        m_touched.push_back(label);
    }
}

void ServerConnection::rollback() {
    m_touched.clear();
    if (m_inTransaction) {
        m_inTransaction = false;
        if (m_conn != nullptr && PQstatus(m_conn) == CONNECTION_OK) {
            ServerResult result(PQexec(m_conn, "ROLLBACK"));
        }
    }
    if (observer != nullptr) {
        observer->rolledBack();
    }
    ++generation;
    succeed();
}

bool ServerConnection::savepoint() {
    return exec("SAVEPOINT fund_write");
}

void ServerConnection::releaseSavepoint(bool keep) {
    const ErrorState kept = error;
    exec(keep ? "RELEASE SAVEPOINT fund_write"
              : "ROLLBACK TO SAVEPOINT fund_write; RELEASE SAVEPOINT fund_write");
    error = kept;
}

int ServerConnection::takeNotifications() {
    int others = 0;
    const int own = PQbackendPID(m_conn);
    while (PGnotify* note = PQnotifies(m_conn)) {
        // this connection's own commits are counted as they commit
        if (note->be_pid != own) {
            ++m_changes[note->extra != nullptr ? note->extra : ""];
            ++others;
        }
        PQfreemem(note);
    }
    return others;
}

void ServerConnection::notificationsWithReply() {
    if (m_conn != nullptr && takeNotifications() > 0 && wakeUp) {
        wakeUp();
    }
}

int ServerConnection::socket() const {
    return m_conn != nullptr && PQstatus(m_conn) == CONNECTION_OK ? PQsocket(m_conn) : -1;
}

bool ServerConnection::takeChanges() {
    if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK || PQconsumeInput(m_conn) == 0) {
        return false; // a lost connection shows at the next action
    }
    return takeNotifications() > 0;
}

std::uint64_t ServerConnection::changesOf(const std::string& label) {
    // a lost connection shows at the next action, not at every look of a list
    (void)takeChanges();
    return m_changes[label] + tableCommits(m_address.schema + "." + label);
}

} // namespace fund::driver
