/*
 * Builds the controls of a report layout and works out the sizes that follow from its data. Each
 * factory starts from a default Control, sets the kind and fills in what that kind needs, so the
 * other members keep their defaults. Rectangles are stored as passed, without checking or
 * measuring.
 */
#include "platform/report/ReportLayout.h"

#include <cmath>
#include <utility>

namespace fund::report {

Control Control::constant(std::string text, RectMm rect, std::optional<Font> font, bool centred) {
    Control c;
    c.kind = ControlKind::Text;
    c.text = std::move(text);
    c.rect = rect;
    c.font = std::move(font);
    c.centred = centred;
    return c;
}

Control Control::field(std::string name, std::string picture, RectMm rect, std::optional<Font> font) {
    Control c;
    c.kind = ControlKind::Field;
    c.text = std::move(name);
    c.picture = std::move(picture);
    c.rect = rect;
    c.font = std::move(font);
    return c;
}

Control Control::line(double x, double y, double width, double height) {
    Control c;
    c.kind = ControlKind::Line;
    c.rect = {x, y, width, height};
    return c;
}

Control Control::box(RectMm rect) {
    Control c;
    c.kind = ControlKind::Box;
    c.rect = rect;
    return c;
}

Control Control::pageCounter(std::string picture, RectMm rect, std::optional<Font> font) {
    Control c;
    c.kind = ControlKind::PageCounter;
    c.picture = std::move(picture);
    c.rect = rect;
    c.font = std::move(font);
    return c;
}

Control Control::paragraph(std::string text, RectMm rect, std::optional<Font> font, bool centred) {
    // Built as a constant text and then given its own kind; whenBlank stays empty until the caller
    // sets it.
    Control c = constant(std::move(text), rect, std::move(font), centred);
    c.kind = ControlKind::Paragraph;
    return c;
}

double ReportLayout::sheetWidth() const {
    // Landscape swaps the two paper measures: a 210 by 297 sheet is printed 297 wide and 210 high.
    return orientation == Orientation::Landscape ? paperHeight : paperWidth;
}

double ReportLayout::sheetHeight() const {
    return orientation == Orientation::Landscape ? paperWidth : paperHeight;
}

// For 10 pt: 10 * 25.4 / 72 is 3.528 mm, times 1.15 is 4.057, kept as 4.1.
double naturalTextHeight(const Font& font) {
    // 1 pt = 25.4 / 72 mm; a line is 1.15 of the size; kept to a tenth of a millimetre
    // so page dumps do not depend on floating-point noise.
    return std::round(font.size * 25.4 / 72.0 * 1.15 * 10.0) / 10.0;
}

} // namespace fund::report
