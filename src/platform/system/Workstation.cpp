#include "platform/system/Workstation.h"

#include <QDateTime>
#include <QSysInfo>
#include <QtGlobal>

namespace fund::platform {

std::string hostName() {
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? std::string("?") : name.toStdString();
}

std::string userName() {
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
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
}

} // namespace fund::platform
