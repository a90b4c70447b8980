/*
 * Asks the system for the host name, the login name and the local time. Each name falls back to
 * "?" when its sources give nothing, so callers get no empty string.
 */
#include "platform/system/Workstation.h"

#include <QDateTime>
#include <QSysInfo>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <pwd.h>
#include <unistd.h>
#endif

namespace fund::platform {

std::string hostName() {
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? std::string("?") : name.toStdString();
}

std::string userName() {
#if defined(Q_OS_UNIX)
    // the account the program runs as, which a changed environment cannot rename
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_name != nullptr &&
                                                         account->pw_name[0] != '\0') {
        // The account record belongs to the C library and a later lookup may overwrite it;
        // returning std::string copies the name out.
        return account->pw_name;
    }
#endif
    // On Unix the environment is consulted only when the account lookup gave no name.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) {
        name = qEnvironmentVariable("USERNAME"); // Windows
    }
    if (name.isEmpty()) {
        name = qEnvironmentVariable("LOGNAME");
    }
    return name.isEmpty() ? std::string("?") : name.toStdString();
}

LocalTime localNow() {
    // The clock is read once, so date and time belong to the same instant even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
}

} // namespace fund::platform
