/*
 * Accepts text of up to m_width UTF-16 units and answers Invalid beyond that, which makes a line
 * edit refuse the change.
 */
#include "platform/ui/WidthValidator.h"

namespace fund::ui {

WidthValidator::WidthValidator(int width, QObject* parent) : QValidator(parent), m_width(width) {}

QValidator::State WidthValidator::validate(QString& input, int& /*position*/) const {
    return input.size() <= m_width ? Acceptable : Invalid;
}

} // namespace fund::ui
