/*
 * Keeps the column widths of a list as one text in a settings group, next to the format they
 * belong to; load and save must name the group and its keys alike.
 */
#include "platform/ui/SettingsColumnWidths.h"

#include <QSettings>
#include <QStringList>

namespace fund::ui {
namespace {

QString groupOf(const QString& list) {
    // a settings key may not hold '/' or '\\' of its own
    QString group = list;
    // "a/b" gives "columns/a.b", the same group as a list named "a.b", so list names must differ
    // in more than these characters.
    group.replace(QLatin1Char('/'), QLatin1Char('.')).replace(QLatin1Char('\\'), QLatin1Char('.'));
    return QStringLiteral("columns/") + group;
}

} // namespace

std::map<int, int> SettingsColumnWidths::load(const QString& list, const QString& format) {
    QSettings settings;
    settings.beginGroup(groupOf(list));
    std::map<int, int> widths;
    if (settings.value(QStringLiteral("format")).toString() != format) {
        return widths; // saved for another layout of the list
    }
    // "id=width id=width"; anything else in the file is skipped
    for (const QString& pair : settings.value(QStringLiteral("widths")).toString().split(QLatin1Char(' '))) {
        const QStringList parts = pair.split(QLatin1Char('='));
        bool idOk = false;
        bool widthOk = false;
        const int id = parts.value(0).toInt(&idOk);
        const int width = parts.value(1).toInt(&widthOk);
        // "3=120" gives widths[3] = 120; "3", "3=0", "3=10000" and "3=120=1" are skipped.
        // QStringList::value returns an empty text for a missing part, so a lone id needs no check
        // before parts is read.
        if (parts.size() == 2 && idOk && widthOk && id >= 0 && width > 0 && width < 10000) {
            widths[id] = width;
        }
    }
    return widths;
}

void SettingsColumnWidths::save(const QString& list, const QString& format, const std::map<int, int>& widths) {
    QStringList pairs;
    for (const auto& [id, width] : widths) {
        pairs << QStringLiteral("%1=%2").arg(id).arg(width);
    }
    QSettings settings;
    settings.beginGroup(groupOf(list));
    settings.setValue(QStringLiteral("format"), format);
    settings.setValue(QStringLiteral("widths"), pairs.join(QLatin1Char(' ')));
}

} // namespace fund::ui
