#pragma once

// One connection to the data files of a working directory. Every per-thread state of
// the program owns one; the files it opens are attached to it, so one transaction can
// span several of them. Every call leaves its result in error().

#include "platform/driver/Errors.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct sqlite3;

namespace fund::driver {

class ChangeObserver;
class File;
class ServerConnection;

class Connection {
public:
    // `directory` is where the data files live (the working directory). The connection keeps
    // a small session file there (".fund-<random>.session", removed on destruction): a
    // transaction over several files is only atomic, and recoverable after a crash, with one.
    // When the directory's settings (or the program's --database) name a server, the files
    // are that server's tables instead, and nothing is kept in the directory.
    explicit Connection(std::filesystem::path directory);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::filesystem::path& directory() const;

    // Begins one transaction over the given files (all must be open), waiting at most
    // `timeoutSeconds` for other connections' locks. On failure nothing is begun (90, with
    // "database is locked" when the wait ran out). The files' write locks are taken at once,
    // in one fixed order whatever order they are passed in.
    void beginTransaction(std::span<File* const> files, int timeoutSeconds);
    void commit();
    void rollback(); // also fine when no transaction is running
    bool inTransaction() const;

    // Every add, rewrite and delete from now on is reported to `observer` inside its
    // transaction, a write outside one getting a transaction of its own; nullptr for none.
    // The observer outlives the connection's use of it.
    void setObserver(ChangeObserver* observer);
    ChangeObserver* observer() const;

    // --- other connections' commits on a server, as the server tells of them
    // The socket the server's word arrives on, for an event loop to watch; -1 on the SQLite
    // files or while not connected (a connection made again has another one).
    int changeSocket() const;
    // Takes in, without waiting, what arrived on changeSocket(); true when it told of another
    // connection's commit (the files' change counters have moved).
    bool takeChanges();
    // Called when such word came in with the reply to another call, which the socket then no
    // longer shows; it must not call the driver (post instead). Empty for none.
    void setChangeWake(std::function<void()> wake);

    // The state after the last call on this connection or any of its files.
    const ErrorState& error() const;
    int errorCode() const { return error().code; }

    struct Impl;
    Impl& impl(); // the SQLite connection
    bool onServer() const { return m_server != nullptr; }
    // The database role the server knows this connection by; empty on the SQLite files or
    // while the server cannot be reached.
    std::string serverRole() const;
    ServerConnection& server() { return *m_server; }

private:
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<ServerConnection> m_server;
};

} // namespace fund::driver
