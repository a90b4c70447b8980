#pragma once

// A finished page as a display list: what is drawn, where (millimetres from the sheet's
// top left corner) and in which font. Painted on screen, on a printer or into a PDF,
// and dumped as text for tests.

#include "platform/report/ReportLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fund::report {

enum class ItemKind : std::uint8_t { Text, Line, Box };

struct PageItem {
    ItemKind kind = ItemKind::Text;
    bool centred = false;
    std::uint16_t font = 0; // index into Page::fonts
    // float keeps a page small: a hundredth of a millimetre is far below what prints
    float x = 0;
    float y = 0;
    float width = 0; // 0: natural width (texts)
    float height = 0;
    std::string text; // UTF-8
};

struct Page {
    Orientation orientation = Orientation::Portrait;
    double sheetWidth = 210;
    double sheetHeight = 297;
    std::vector<Font> fonts;
    std::vector<PageItem> items;

    // Index of a font in the page's table, added when new.
    std::uint16_t fontIndex(const Font& font);
    // The sheet, grown to the right and bottom edges of what the page holds when they
    // lie outside it, with a margin below: the area a printer must show in full.
    double extentWidth() const;
    double extentHeight() const;
};

// One line per item, in drawing order, after a line for the page itself:
//   page 210.0x297.0 portrait
//   text 25.0,25.0 150.0x5.0 "Arial Cyr" 12 bold centred "Список пар клиентов"
//   line 25.0,40.0 0.0x30.0
//   box 25.0,40.0 256.0x30.0
std::string dumpPage(const Page& page);

} // namespace fund::report
