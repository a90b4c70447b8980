#pragma once

// A spin field with a range and a step. A typed value beyond the range is set to the
// nearer limit instead of being refused.

#include "platform/ui/ValueBinding.h"

#include <QSpinBox>

namespace fund::ui {

class SpinField final : public QSpinBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpinField)

public:
    explicit SpinField(const QString& label, QWidget* parent = nullptr);
    ~SpinField() override;

    // Without a binding the field keeps its value itself.
    void bind(ValueBinding binding);
    void redisplay();

Q_SIGNALS:
    void accepted(); // a new value was stored

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;

private:
    void onValueChanged(int value);

    ValueBinding m_binding;
    bool m_redisplaying = false;
};

} // namespace fund::ui
