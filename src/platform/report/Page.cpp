/*
 * Measures a page's display list and writes it out as text. Items refer to fonts by position in
 * the page's own table, which fontIndex fills while a page is being built and dumpPage reads back.
 * The extents are worked out afresh from the items on every call, so they follow later additions.
 */
#include "platform/report/Page.h"

#include <algorithm>
#include <cstdio>

namespace fund::report {

namespace {

// What the page needs below its lowest item when that lies outside the sheet, so the
// footer is not printed on the very edge of the paper.
constexpr double overflowMargin = 5.0;

// One decimal hides float noise in the dump: 25.04 prints as 25.0.
std::string mm(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

// %g drops trailing zeros, so size 12 prints as 12 and 10.5 as 10.5.
std::string fontText(const Font& font) {
    char size[16];
    std::snprintf(size, sizeof size, "%g", font.size);
    return "\"" + font.face + "\" " + size + (font.bold ? " bold" : "");
}

} // namespace

// Fonts are only appended, so indices already held by items stay valid.
std::uint16_t Page::fontIndex(const Font& font) {
    const auto found = std::find(fonts.begin(), fonts.end(), font);
    if (found != fonts.end()) {
        return static_cast<std::uint16_t>(found - fonts.begin());
    }
    fonts.push_back(font);
    return static_cast<std::uint16_t>(fonts.size() - 1);
}

double Page::extentWidth() const {
    double right = 0;
    for (const PageItem& item : items) {
        right = std::max(right, static_cast<double>(item.x + item.width));
    }
    // An edge at 215 on a 210 sheet gives 220; an edge at exactly 210, or an empty page, gives
    // 210.
    return right > sheetWidth ? right + overflowMargin : sheetWidth;
}

double Page::extentHeight() const {
    double bottom = 0;
    for (const PageItem& item : items) {
        bottom = std::max(bottom, static_cast<double>(item.y + item.height));
    }
    return bottom > sheetHeight ? bottom + overflowMargin : sheetHeight;
}

std::string dumpPage(const Page& page) {
    std::string out = "page " + mm(page.sheetWidth) + "x" + mm(page.sheetHeight) +
                      (page.orientation == Orientation::Landscape ? " landscape" : " portrait") + "\n";
    for (const PageItem& item : page.items) {
        const std::string place =
            mm(item.x) + "," + mm(item.y) + " " + mm(item.width) + "x" + mm(item.height);
        switch (item.kind) {
        case ItemKind::Text:
            // The index is not checked: it must come from fontIndex of this same page.
            out += "text " + place + " " + fontText(page.fonts[item.font]) +
                   (item.centred ? " centred" : "") + " \"" + item.text + "\"\n";
            break;
        case ItemKind::Line:
            out += "line " + place + "\n";
            break;
        case ItemKind::Box:
            out += "box " + place + "\n";
            break;
        }
    }
    return out;
}

} // namespace fund::report
