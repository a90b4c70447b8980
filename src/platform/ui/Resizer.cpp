#include "platform/ui/Resizer.h"

#include <QEvent>
#include <QWidget>

namespace fund::ui {

Resizer::Resizer(QWidget* window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
    if (window->isVisible()) {
        fixMinimum();
    }
}

Resizer::~Resizer() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

void Resizer::fixMinimum() {
    m_window->setMinimumSize(m_window->size());
    m_fixed = true;
}

bool Resizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        if (event->type() == QEvent::Show && !m_fixed) {
            fixMinimum();
        } else if (event->type() == QEvent::Resize && m_fixed && !m_pending) {
            // told once the layout has given the controls their new sizes, so a list counts
            // the rows that fit its new height; a burst of resizes is told once
            m_pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_pending = false;
                    Q_EMIT sized();
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace fund::ui
