#pragma once

// A push button: may be the window's default button, may be hidden and still receive the
// Accepted events posted to it (from keys and context menus).

#include <QPushButton>

namespace fund::ui {

class PushButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PushButton)

public:
    PushButton(const QString& label, const QString& text, QWidget* parent = nullptr);
    ~PushButton() override;

    void setDefaultButton(bool on);
    bool isDefaultButton() const { return isDefault(); }
    // Raises accepted() on a later turn of the event loop, hidden or not; a disabled
    // button ignores it.
    void postAccepted();

Q_SIGNALS:
    void accepted();
    void selected(); // the button received the focus

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace fund::ui
