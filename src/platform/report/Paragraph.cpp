/*
 * Splits a paragraph's source text into literals and fields, and breaks the finished text into
 * lines by counting characters. The two halves are used apart: the pieces are filled with values
 * first, then the joined text is wrapped to the count that charactersPerLine gives. Lengths are
 * counted in UTF-8 characters but cuts are made at byte offsets, which bytesOf converts.
 */
#include "platform/report/Paragraph.h"

#include "platform/text/Cp1251.h"

#include <algorithm>
#include <cmath>

namespace fund::report {
namespace {

// The byte offset after `count` UTF-8 characters of `s`.
std::size_t bytesOf(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    while (i < s.size() && count > 0) {
        ++i;
        // Bytes of the form 10xxxxxx continue a character, so the offset never lands inside one.
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
            ++i;
        }
        --count;
    }
    return i;
}

// Needs perLine of at least 1, as the hard cut removes that many characters. With 5, "abcde fgh"
// is searched over its first 6 characters, breaks at offset 5 and gives "abcde" and "fgh"; the
// blank itself is dropped.
void wrapOne(std::string_view line, std::size_t perLine, std::vector<std::string>& out) {
    while (text::utf8Length(line) > perLine) {
        const std::size_t limit = bytesOf(line, perLine + 1); // a blank right after the limit still breaks
        std::size_t cut = line.substr(0, limit).rfind(' ');
        if (cut == std::string_view::npos || cut == 0) {
            cut = bytesOf(line, perLine); // one word longer than the line: cut it
            out.emplace_back(line.substr(0, cut));
            line.remove_prefix(cut);
            continue;
        }
        out.emplace_back(line.substr(0, cut));
        line.remove_prefix(cut + 1);
    }
    out.emplace_back(line);
}

} // namespace

std::vector<ParagraphPiece> parseParagraph(std::string_view text) {
    std::vector<ParagraphPiece> pieces;
    std::string literal;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('{', i);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        const std::size_t bar = close == std::string_view::npos ? close : text.find('|', open);
        if (open == std::string_view::npos || close == std::string_view::npos) {
            literal += text.substr(i); // no field left: the rest is text
            break;
        }
        // Also true when there is no bar at all, since npos is the largest value.
        if (bar > close) { // braces without a picture are text
            literal += text.substr(i, close + 1 - i);
            i = close + 1;
            continue;
        }
        literal += text.substr(i, open - i);
        if (!literal.empty()) {
            pieces.push_back({false, std::move(literal), {}});
            literal.clear();
        }
        pieces.push_back({true, std::string(text.substr(open + 1, bar - open - 1)),
                          std::string(text.substr(bar + 1, close - bar - 1))});
        i = close + 1;
    }
    if (!literal.empty()) {
        pieces.push_back({false, std::move(literal), {}});
    }
    return pieces;
}

std::size_t charactersPerLine(double widthMm, const Font& font) {
    // Points to millimetres, times an average letter width. At 10 points a letter takes about 1.94
    // mm, so 100 mm hold 51 characters; bold takes about 2.12 mm and holds 47.
    const double average = font.size * 25.4 / 72.0 * (font.bold ? 0.6 : 0.55);
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(widthMm / average)));
}

// Runs of blanks as one, none at the ends: an empty value between two others leaves no gap.
static std::string squeezed(std::string_view line) {
    std::string out;
    for (char c : line) {
        if (c != ' ' || (!out.empty() && out.back() != ' ')) {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::vector<std::string> wrapLines(std::string_view text, std::size_t perLine) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // The squeezed copy lives until this statement ends, and wrapOne copies its pieces out
        // before that. An empty line still yields one empty entry, which keeps its row.
        wrapOne(squeezed(text.substr(start, end == std::string_view::npos ? end : end - start)), perLine,
                lines);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace fund::report
