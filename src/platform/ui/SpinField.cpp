/*
 * Couples a QSpinBox to a bound variable in both directions: redisplay copies the variable into
 * the field, and a value change is written back through onValueChanged. The m_redisplaying flag
 * keeps the first path from setting off the second.
 */
#include "platform/ui/SpinField.h"

#include <algorithm>

namespace fund::ui {

SpinField::SpinField(const QString& label, QWidget* parent) : QSpinBox(parent) {
    setObjectName(label);
    // Typing changes the value once, on Enter or on leaving the field.
    setKeyboardTracking(false);
    connect(this, &QSpinBox::valueChanged, this, &SpinField::onValueChanged);
}

SpinField::~SpinField() = default;

void SpinField::bind(ValueBinding binding) {
    m_binding = std::move(binding);
    redisplay();
}

void SpinField::redisplay() {
    if (!m_binding.read) {
        return;
    }
    const picture::Value current = m_binding.read();
    const auto* number = std::get_if<numbers::Decimal>(&current);
    m_redisplaying = true;
    // Clamps in 64 bits before narrowing to int, so a stored 5000000000 shows the maximum and not
    // a wrapped number; a value that is no Decimal shows the minimum.
    setValue(number ? static_cast<int>(std::clamp<std::int64_t>(number->unitsAt(0), minimum(), maximum()))
                    : minimum());
    m_redisplaying = false;
}

QValidator::State SpinField::validate(QString& input, int& /*pos*/) const {
    const QString text = input.trimmed();
    // Intermediate lets the user clear the field or begin a negative number.
    if (text.isEmpty() || text == QLatin1String("-")) {
        return QValidator::Intermediate;
    }
    bool ok = false;
    text.toLongLong(&ok);
    // Any whole number is taken; valueFromText brings it into the range.
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

int SpinField::valueFromText(const QString& text) const {
    bool ok = false;
    const qlonglong typed = text.trimmed().toLongLong(&ok);
    if (!ok) {
        return value();
    }
    return static_cast<int>(std::clamp<qlonglong>(typed, minimum(), maximum()));
}

void SpinField::onValueChanged(int value) {
    if (m_redisplaying) {
        return;
    }
    // A refused write puts the variable's own value back and gives no accepted signal.
    if (m_binding.write && !m_binding.write(numbers::Decimal(value)).empty()) {
        redisplay();
        return;
    }
    Q_EMIT accepted();
}

} // namespace fund::ui
