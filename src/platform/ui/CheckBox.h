#pragma once

// A check box that stores one of two values in its variable: the true value when ticked,
// the false value when not (1 and 0 for "Только новое жилье").

#include "platform/ui/ValueBinding.h"

#include <QCheckBox>

namespace fund::ui {

class CheckBox final : public QCheckBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckBox)

public:
    CheckBox(const QString& label, const QString& text, QWidget* parent = nullptr);
    ~CheckBox() override;

    void setValues(const picture::Value& trueValue, const picture::Value& falseValue);
    // Without a binding the box keeps a value of its own.
    void bind(ValueBinding binding);
    picture::Value value() const;
    // Ticked when the variable holds the true value, clear for the false one, partly ticked
    // for any other (a booked client's state 2).
    void redisplay();

Q_SIGNALS:
    void accepted(); // the user changed the box and its value was stored

private:
    void onClicked(bool checked);

    picture::Value m_true = numbers::Decimal(1);
    picture::Value m_false = numbers::Decimal(0);
    ValueBinding m_binding;
    picture::Value m_own = numbers::Decimal(0);
};

} // namespace fund::ui
