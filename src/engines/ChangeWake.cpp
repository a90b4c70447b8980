#include "engines/ChangeWake.h"

#include "platform/driver/Connection.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <map>

namespace fund::engines {

namespace {

// The watches of this thread's windows, by connection.
std::map<driver::Connection*, std::weak_ptr<ChangeWake>>& wakes() {
    static std::map<driver::Connection*, std::weak_ptr<ChangeWake>> all;
    return all;
}

} // namespace

std::shared_ptr<ChangeWake> ChangeWake::of(driver::Connection& connection) {
    if (!connection.onServer()) {
        return nullptr;
    }
    std::weak_ptr<ChangeWake>& slot = wakes()[&connection];
    if (auto wake = slot.lock()) {
        return wake;
    }
    std::shared_ptr<ChangeWake> wake(new ChangeWake(connection));
    slot = wake;
    return wake;
}

ChangeWake::ChangeWake(driver::Connection& connection) : m_connection(connection) {
    // news that came in with the reply to a read or write: the socket shows nothing more
    m_connection.setChangeWake([this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
    });
    follow();
}

ChangeWake::~ChangeWake() {
    m_connection.setChangeWake({});
    wakes().erase(&m_connection);
}

void ChangeWake::follow() {
    const int socket = m_connection.changeSocket();
    if (socket == m_socket) {
        return;
    }
    m_notifier.reset();
    m_socket = socket;
    if (socket >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readable(); });
    }
}

void ChangeWake::readable() {
    const bool news = m_connection.takeChanges();
    follow(); // a connection the server closed has no socket to watch until it is made again
    if (news) {
        Q_EMIT changed();
    }
}

} // namespace fund::engines
