#include "platform/ui/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace fund::ui {

BusyCursor::BusyCursor() {
    // Logic run without an application (a test, a batch pass) has no cursor to change.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    }
}

BusyCursor::~BusyCursor() {
    if (m_shown) {
        QGuiApplication::restoreOverrideCursor();
    }
}

} // namespace fund::ui
