#pragma once

// Wakes the lists open on a connection to a database server as soon as the server tells of
// another workstation's commit. One watch per connection over the socket the notifications
// arrive on (one socket takes one watch), shared by every list open on it. The lists' own
// timer stays for what the server's word cannot reach, and is all there is on the SQLite files.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace fund::driver {
class Connection;
}

namespace fund::engines {

class ChangeWake final : public QObject {
    Q_OBJECT
public:
    // The connection's watch, made for its first list; nullptr on the SQLite files.
    static std::shared_ptr<ChangeWake> of(driver::Connection& connection);
    ~ChangeWake() override;
    ChangeWake(const ChangeWake&) = delete;
    ChangeWake& operator=(const ChangeWake&) = delete;

    // Watches the connection's socket of now: a connection made again has another one.
    void follow();

Q_SIGNALS:
    // Another connection's commit came in; each list looks whether its file changed.
    void changed();

private:
    explicit ChangeWake(driver::Connection& connection);
    void readable();

    driver::Connection& m_connection;
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace fund::engines
