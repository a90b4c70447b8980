#pragma once

// A paragraph control's text: literal runs and fields written {NAME|PICTURE}
// ("{BAS:NOM|@s20}"), laid out in lines that fit the control's width. Lines break at
// blanks, by a character count measured against the font's size, so pages come out the
// same on every machine; a line of the text ("\n") starts a new one.

#include "platform/report/ReportLayout.h"

#include <string>
#include <string_view>
#include <vector>

namespace fund::report {

struct ParagraphPiece {
    bool field = false;
    std::string text;    // the literal (UTF-8), or the field's name
    std::string picture; // fields only
};

std::vector<ParagraphPiece> parseParagraph(std::string_view text);

// How many characters of `font` a line `widthMm` wide takes, at the widest average the
// Cyrillic and Latin letters of a sans-serif face reach.
std::size_t charactersPerLine(double widthMm, const Font& font);

// `text` cut into lines of at most `perLine` characters, at blanks where there is one.
std::vector<std::string> wrapLines(std::string_view text, std::size_t perLine);

} // namespace fund::report
