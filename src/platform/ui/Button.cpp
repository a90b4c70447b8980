/*
 * A push button that reports clicks as accepted and gaining focus as selected. postAccepted sends
 * the same accepted signal later, through the event queue.
 */
#include "platform/ui/Button.h"

#include <QFocusEvent>

namespace fund::ui {

Button::Button(const QString& label, const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setObjectName(label);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Q_EMIT accepted(); });
}

Button::~Button() = default;

void Button::setDefaultButton(bool on) {
    setAutoDefault(on);
    setDefault(on);
}

void Button::postAccepted() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested when the queued call runs, since the button may have been disabled after
            // posting.
            if (isEnabled()) {
                Q_EMIT accepted();
            }
        },
        Qt::QueuedConnection);
}

void Button::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    // Focus that merely returns with the window's activation or from a popup is not a new
    // selection.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        Q_EMIT selected();
    }
}

} // namespace fund::ui
