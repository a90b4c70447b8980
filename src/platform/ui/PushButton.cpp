/*
 * Turns clicks and posted requests alike into accepted(), and the arrival of the focus into
 * selected().
 */
#include "platform/ui/PushButton.h"

#include <QFocusEvent>

namespace fund::ui {

PushButton::PushButton(const QString& label, const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
    setObjectName(label);
    // Otherwise Qt would make the button a dialog's default whenever it has the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Q_EMIT accepted(); });
}

PushButton::~PushButton() = default;

void PushButton::setDefaultButton(bool on) {
    setAutoDefault(on);
    setDefault(on);
}

void PushButton::postAccepted() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested on delivery, not on posting: a button disabled in between stays silent.
            if (isEnabled()) {
                Q_EMIT accepted();
            }
        },
        Qt::QueuedConnection);
}

void PushButton::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    // Returning to the window or closing a popup gives the focus back without the user having
    // moved to the button.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        Q_EMIT selected();
    }
}

} // namespace fund::ui
