/*
 * Ties a tick box to one of two values, kept through the binding or, without one, in the box
 * itself. A click stores the chosen value, redisplays what value() then returns, and emits
 * accepted only if the store succeeded.
 */
#include "platform/ui/CheckBox.h"

namespace fund::ui {

CheckBox::CheckBox(const QString& label, const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setObjectName(label);
    // clicked, unlike toggled, is not emitted by setChecked, so redisplay does not lead back into
    // onClicked.
    connect(this, &QCheckBox::clicked, this, &CheckBox::onClicked);
}

CheckBox::~CheckBox() = default;

void CheckBox::setValues(const picture::Value& trueValue, const picture::Value& falseValue) {
    m_true = trueValue;
    m_false = falseValue;
    m_own = falseValue;
    redisplay();
}

void CheckBox::bind(ValueBinding binding) {
    m_binding = std::move(binding);
    redisplay();
}

picture::Value CheckBox::value() const {
    return m_binding.read ? m_binding.read() : m_own;
}

void CheckBox::redisplay() {
    const picture::Value current = value();
    if (current == m_true || current == m_false) {
        setTristate(false); // so a click goes between the two values only
        setChecked(current == m_true);
    } else {
        setCheckState(Qt::PartiallyChecked); // neither of its values: the box does not pretend
    }
}

void CheckBox::onClicked(bool checked) {
    const picture::Value& chosen = checked ? m_true : m_false;
    bool stored = true;
    if (m_binding.write) {
        // An empty result from the binding's write means the value was taken.
        stored = m_binding.write(chosen).empty();
    } else {
        m_own = chosen;
    }
    // Qt has already flipped the box; after a refused write this shows the variable's value again.
    redisplay();
    if (stored) {
        Q_EMIT accepted();
    }
}

} // namespace fund::ui
