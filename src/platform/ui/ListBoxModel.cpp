/*
 * Turns a cell into display text for models that supply values: the column's picture formats the
 * value, and without one the type it holds decides.
 */
#include "platform/ui/ListBoxModel.h"

namespace fund::ui {

std::string ListBoxModel::text(int row, int column, const picture::Picture* picture) const {
    const picture::Value cell = value(row, column);
    if (picture) {
        return picture->format(cell);
    }
    if (const auto* text = std::get_if<std::string>(&cell)) {
        return *text;
    }
    if (const auto* number = std::get_if<numbers::Decimal>(&cell)) {
        return number->toString();
    }
    // The last alternative expected here: std::get throws if the cell holds anything but a date.
    const auto& date = std::get<dates::Date>(cell);
    return date.isNull() ? std::string() : std::to_string(date.dayNumber());
}

picture::Value ListBoxModel::value(int /*row*/, int /*column*/) const {
    return std::string();
}

} // namespace fund::ui
