#pragma once

// A report layout as data: a page, a body area into which detail bands flow, and page
// header, detail and page footer bands holding constant texts, fields shown through a
// display picture, lines, boxes and the page counter. Every measure is in millimetres;
// a control's position is relative to its band.

#include <optional>
#include <string>
#include <vector>

namespace fund::report {

enum class Orientation { Portrait, Landscape };

struct Font {
    std::string face = "Arial"; // UTF-8 family name as the layout names it
    double size = 10;           // points
    bool bold = false;

    friend bool operator==(const Font&, const Font&) = default;
};

struct RectMm {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

enum class ControlKind { Text, Field, Line, Box, PageCounter, Paragraph };

// A width or height of 0 for a text, field or counter means the natural size of its
// content. A line is drawn from (x, y) over its width or its height, whichever is not 0.
// A paragraph's text holds fields written {NAME|PICTURE} and runs in lines over its width
// (Paragraph.h); when it needs more height than its own, everything of the band below it
// moves down by the difference, and the band grows with it.
struct Control {
    ControlKind kind = ControlKind::Text;
    RectMm rect;
    std::string text;         // Text: the constant (UTF-8); Field: the name of the value ("BAS:NUM")
    std::string picture;      // Field and PageCounter: the display picture
    std::optional<Font> font; // the report's default font when empty
    bool centred = false;
    std::string whenBlank; // Paragraph: printed instead when every field of it is blank

    static Control constant(std::string text, RectMm rect, std::optional<Font> font = {},
                            bool centred = false);
    static Control field(std::string name, std::string picture, RectMm rect, std::optional<Font> font = {});
    static Control line(double x, double y, double width, double height);
    static Control box(RectMm rect);
    static Control pageCounter(std::string picture, RectMm rect, std::optional<Font> font = {});
    static Control paragraph(std::string text, RectMm rect, std::optional<Font> font = {},
                             bool centred = false);
};

struct Band {
    RectMm rect; // header and footer: their place on the page; detail: only its size counts
    std::vector<Control> controls;
};

struct ReportLayout {
    std::string name;  // for page image names and dumps
    std::string title; // the document's name (UTF-8): the PDF's title and the print job's
    Font defaultFont;
    Orientation orientation = Orientation::Portrait;
    double paperWidth = 210; // the sheet, before turning it for landscape
    double paperHeight = 297;
    RectMm body;
    Band header;
    Band detail;
    Band footer;

    // The sheet as the layout is printed on it, turned for landscape.
    double sheetWidth() const;
    double sheetHeight() const;
};

// Natural height of one line of text in a font: its size with the usual line spacing.
double naturalTextHeight(const Font& font);

} // namespace fund::report
