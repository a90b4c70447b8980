#include "platform/ui/Icons.h"

#include <QString>

namespace fund::ui {

namespace {

// Every size the build renders; Qt picks the nearest one for a title bar, a button or a menu.
QIcon renderedIcon(const char* name) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        const QString file = QStringLiteral(":/icons/%1-%2.png").arg(QString::fromUtf8(name)).arg(size);
        icon.addFile(file, QSize(size, size));
    }
    return icon;
}

} // namespace

QIcon programIcon() {
    return renderedIcon("housingfund");
}

QIcon printerIcon() {
    return renderedIcon("printer");
}

} // namespace fund::ui
