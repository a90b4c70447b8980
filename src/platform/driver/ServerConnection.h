#pragma once

// A connection's state when its data are on a PostgreSQL server: the libpq connection, the
// statements prepared on it, the error of the last call, the transaction, the change
// notifications of other workstations, and the files opened through it. Shared by the
// driver's sources only.

#include "platform/driver/ChangeObserver.h"
#include "platform/driver/Errors.h"
#include "platform/driver/FaultInjection.h"
#include "platform/driver/ServerAddress.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace fund::driver {

class File;
class ServerFile;

// A query's result, cleared when it goes.
struct ServerResultDeleter {
    void operator()(pg_result* result) const;
};
using ServerResult = std::unique_ptr<pg_result, ServerResultDeleter>;

class ServerConnection {
public:
    ServerConnection(std::filesystem::path directory, ServerAddress address);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    const std::filesystem::path& directory() const { return m_directory; }
    const ServerAddress& address() const { return m_address; }
    const std::string& schemaName() const { return m_address.schema; }
    std::string role() const; // empty while not connected

    // --- errors of the last call
    ErrorState error;
    void succeed() { error = ErrorState{}; }
    void fail(int code);
    void failDriver(int driverCode, std::string driverText);
    // The error a failed result stands for: 40 for a duplicate key, 90 with the server's text.
    void failResult(const pg_result* result);
    bool injected(Operation operation);
    struct Fault {
        Operation operation = Operation::Open;
        int remaining = 0;
        int code = 0;
        int times = 1;
    };
    std::optional<Fault> fault;

    // Connected, or connects again after a failure or a lost connection; false (error set)
    // when the server cannot be had.
    bool connected();
    // Runs `sql` (prepared once per connection) with text parameters; nullptr on failure,
    // error set. Rows or a command's result on success.
    ServerResult run(const std::string& sql, std::span<const std::string> parameters);
    // Several statements without parameters in one round trip; false with the error set.
    bool exec(const std::string& sql);

    // --- transactions
    bool inTransaction() const { return m_inTransaction; }
    // BEGIN, the lock wait, and the write locks of the tables (the observer's first); one
    // round trip. False: nothing begun, error set ("database is locked" when the wait ran out).
    bool begin(std::vector<std::string> tables, int timeoutMs);
    bool commit();
    void rollback();
    // A statement inside a transaction that may fail without ending it (a duplicate key).
    bool savepoint();
    void releaseSavepoint(bool keep);

    ChangeObserver* observer = nullptr;
    int busyMs = 5000;            // the lock wait of a single write
    std::uint64_t generation = 0; // moves with every change made through this connection
    std::vector<ServerFile*> files;

    // A number that moves with every commit to the table `label`: the server's notifications
    // (one look at the socket, no round trip) and, at once, the commits of this program's own
    // connections.
    std::uint64_t changesOf(const std::string& label);
    // A write to `label` through this connection: counted when it commits.
    void touched(const std::string& label);
    // The socket notifications arrive on; -1 while not connected.
    int socket() const;
    // What has arrived on socket(), without waiting; true when another connection committed.
    bool takeChanges();
    // Called when another connection's notification came in with a reply to a call.
    std::function<void()> wakeUp;

private:
    void connect();
    void lost();
    // Counts the notifications libpq holds by table; how many came from other connections.
    int takeNotifications();
    // After a reply: wakes the lists when it brought other connections' word.
    void notificationsWithReply();
    // The reply of a call: null, with the failure noted, when it did not succeed.
    ServerResult replied(ServerResult result);

    std::filesystem::path m_directory;
    ServerAddress m_address;
    pg_conn* m_conn = nullptr;
    bool m_inTransaction = false;
    std::map<std::string, std::string> m_prepared;  // sql -> statement name
    std::map<std::string, std::uint64_t> m_changes; // by table
    std::vector<std::string> m_touched;             // by the open transaction
};

// The server text for a lock wait that ran out, as SQLite words it.
inline constexpr int ServerLockedCode = 5;

} // namespace fund::driver
