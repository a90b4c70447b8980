/*
 * Parses a column format by recursive descent into a tree of items, then numbers, flattens and
 * measures that tree. parse() fills the items through Parser and then runs index(), which sets the
 * ids, the column pointers and the line counts. layout() walks the tree in the same order as the
 * numbering, so an item's place in its result equals the item's id. The column pointers refer into
 * the tree itself, so a copy has to collect them anew.
 */
#include "platform/ui/FormatString.h"

#include <algorithm>
#include <cctype>

namespace fund::ui {
namespace {

// A single pass over the text, with m_pos at the next unread byte. A method that returns false has
// recorded the reason through fail(); callers give up at once and may leave half-filled items
// behind.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    bool parseAll(std::vector<FormatItem>& items) {
        if (!parseItems(items, false)) {
            return false;
        }
        // The top-level parseItems succeeds only at the end of the text or in front of a ']', so
        // anything left over is a bracket no group opened.
        if (m_pos != m_text.size()) {
            return fail("unexpected ']'");
        }
        return true;
    }

    const std::string& error() const { return m_error; }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The '\0' at the end matches none of the characters tested for, so callers can compare
    // without checking atEnd() first.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    bool fail(const std::string& why) {
        // The first reason wins, with the offset at which it arose.
        if (m_error.empty()) {
            m_error = why + " at offset " + std::to_string(m_pos);
        }
        return false;
    }

    bool parseInt(int& value) {
        const std::size_t start = m_pos;
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++m_pos;
        }
        long result = 0;
        const std::size_t digits = m_pos;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek()))) {
            result = result * 10 + (peek() - '0');
            // Tested after every digit, so a long run of digits cannot overflow: 100000 passes,
            // 100001 is refused.
            if (result > 100000) {
                return fail("number too large");
            }
            ++m_pos;
        }
        if (m_pos == digits) {
            // Steps back over a lone '-' so that the error names the place where the number should
            // begin.
            m_pos = start;
            return fail("number expected");
        }
        value = static_cast<int>(negative ? -result : result);
        return true;
    }

    // "(n)" after an alignment letter or a group.
    bool parseParenthesised(int& value) {
        ++m_pos; // '('
        if (!parseInt(value)) {
            return false;
        }
        if (peek() != ')') {
            return fail("')' expected");
        }
        ++m_pos;
        return true;
    }

    static bool alignmentOf(char c, Align& align) {
        switch (c) {
        case 'L':
            align = Align::Left;
            return true;
        case 'R':
            align = Align::Right;
            return true;
        case 'C':
            align = Align::Center;
            return true;
        case 'D':
            align = Align::Decimal;
            return true;
        default:
            return false;
        }
    }

    bool parseAlignment(Alignment& out) {
        if (!alignmentOf(peek(), out.align)) {
            return fail("alignment L, R, C or D expected");
        }
        ++m_pos;
        out.indent = 0;
        if (peek() == '(') {
            return parseParenthesised(out.indent);
        }
        return true;
    }

    bool parseDelimited(char delimiter, std::string& out) {
        ++m_pos; // opening delimiter
        // There is no escape: the next delimiter ends the text, so a header cannot contain '~' nor
        // a picture '@'.
        const std::size_t end = m_text.find(delimiter, m_pos);
        if (end == std::string_view::npos) {
            return fail(std::string("unterminated ") + delimiter);
        }
        out.assign(m_text.substr(m_pos, end - m_pos));
        m_pos = end + 1;
        return true;
    }

    // Modifiers, header with its alignment, picture (columns), then '/'.
    bool parseTail(FormatItem& item) {
        // The modifiers may come in either order and may repeat.
        for (;;) {
            if (peek() == '|') {
                item.rightBorder = true;
            } else if (peek() == 'M') {
                item.resizable = true;
            } else {
                break;
            }
            ++m_pos;
        }
        if (peek() == '~') {
            std::string header;
            if (!parseDelimited('~', header)) {
                return false;
            }
            item.header = std::move(header);
            Align align;
            // Only a probe; parseAlignment reads the same letter again and takes it together with
            // any indent. With no letter here headerAlignment stays empty and headerAlignmentOf()
            // derives one.
            if (alignmentOf(peek(), align)) {
                Alignment alignment;
                if (!parseAlignment(alignment)) {
                    return false;
                }
                item.headerAlignment = alignment;
            }
        }
        if (peek() == '@') {
            if (item.isGroup) {
                return fail("a group has no picture");
            }
            std::string picture;
            if (!parseDelimited('@', picture)) {
                return false;
            }
            if (picture.empty()) {
                return fail("empty picture");
            }
            item.picture = "@" + picture;
        }
        if (peek() == '/') {
            item.lineBreakAfter = true;
            ++m_pos;
        }
        return true;
    }

    bool parseItems(std::vector<FormatItem>& items, bool inGroup) {
        // Stops in front of ']' without taking it: the group that opened it does that, or parseAll
        // reports it.
        while (!atEnd() && peek() != ']') {
            FormatItem item;
            if (peek() == '[') {
                item.isGroup = true;
                ++m_pos;
                if (!parseItems(item.children, true)) {
                    return false;
                }
                // The nested call ends only at ']' or at the end of the text, so this means the
                // text ran out.
                if (peek() != ']') {
                    return fail("']' expected");
                }
                ++m_pos;
                // Nested lists may come back empty from parseItems, so "[]" is caught here.
                if (item.children.empty()) {
                    return fail("empty group");
                }
                // Only here can a width be negative, as a column has to start with a digit.
                if (peek() == '(') {
                    if (!parseParenthesised(item.width)) {
                        return false;
                    }
                    item.widthGiven = true;
                }
            } else if (std::isdigit(static_cast<unsigned char>(peek()))) {
                if (!parseInt(item.width)) {
                    return false;
                }
                item.widthGiven = true;
                if (!parseAlignment(item.data)) {
                    return false;
                }
            } else {
                return fail(std::string("unexpected '") + peek() + "'");
            }
            if (!parseTail(item)) {
                return false;
            }
            items.push_back(std::move(item));
        }
        if (!inGroup && items.empty()) {
            return fail("no columns");
        }
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_error;
};

// Holds references only, so it must not outlive the layout() call that builds it.
struct LayoutContext {
    const std::function<int(int)>& widthOverride;
    std::vector<PlacedItem>& out;
};

int ownWidth(const FormatItem& item, const std::function<int(int)>& widthOverride) {
    if (widthOverride) {
        const int w = widthOverride(item.id);
        // An override of 0 counts and makes the item zero wide, whereas a written width of 0 gives
        // -1 below: a group then takes the width of its columns, and a column ends up at 0.
        if (w >= 0) {
            return w;
        }
    }
    return item.widthGiven && item.width > 0 ? item.width : -1;
}

// Lays out `items` from (x0, line0); returns the lines they take and the right edge reached.
std::pair<int, int> layoutItems(const std::vector<FormatItem>& items, int x0, int line0, int depth,
                                LayoutContext& context) {
    int x = x0;
    int line = line0;
    int rowLines = 1;
    int right = x0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const FormatItem& item = items[i];
        const std::size_t slot = context.out.size();
        // Added before its children to keep parents first; width and lines are filled in through
        // the index afterwards, which holds even if the vector grows meanwhile.
        context.out.push_back(PlacedItem{&item, x, 0, line, 1, depth});
        int width = ownWidth(item, context.widthOverride);
        int lines = 1;
        if (item.isGroup) {
            // Only a group with a header adds to the depth, since one without needs no header row.
            const auto [childLines, childRight] =
                layoutItems(item.children, x, line, depth + (item.header ? 1 : 0), context);
            lines = childLines;
            if (width < 0) {
                width = childRight - x; // a group without a usable width is as wide as its columns
            }
        }
        width = std::max(width, 0);
        context.out[slot].width = width;
        context.out[slot].lines = lines;
        x += width;
        // Kept apart from x, which goes back to x0 at each break; the widest row decides.
        right = std::max(right, x);
        rowLines = std::max(rowLines, lines);
        // Moves down by the tallest item of the row. A '/' after the last item adds no empty line.
        if (item.lineBreakAfter && i + 1 < items.size()) {
            line += rowLines;
            rowLines = 1;
            x = x0;
        }
    }
    return {line + rowLines - line0, right};
}

void numberItems(std::vector<FormatItem>& items, int& nextId, int& nextColumn) {
    for (FormatItem& item : items) {
        // Numbered before its children, while columns count separately: "[10L20L]30L" gets ids 0,
        // 1, 2, 3 and columns -1, 0, 1, 2.
        item.id = nextId++;
        if (item.isGroup) {
            item.column = -1;
            numberItems(item.children, nextId, nextColumn);
        } else {
            item.column = nextColumn++;
        }
    }
}

void collect(const std::vector<FormatItem>& items, std::vector<const FormatItem*>& columns, bool& headers) {
    for (const FormatItem& item : items) {
        // Only ever turned on, so the caller must start it at false. The pointers gathered here
        // hold only while the item vectors stay unchanged.
        headers = headers || item.header.has_value();
        if (item.isGroup) {
            collect(item.children, columns, headers);
        } else {
            columns.push_back(&item);
        }
    }
}

} // namespace

FormatString::FormatString(const FormatString& other)
    : m_text(other.m_text), m_items(other.m_items), m_itemCount(other.m_itemCount),
      m_lineCount(other.m_lineCount), m_groupHeaderRows(other.m_groupHeaderRows),
      m_hasHeaders(other.m_hasHeaders) {
    // Needed only for the call; m_hasHeaders is already copied.
    bool headers = false;
    collect(m_items, m_columns, headers);
}

FormatString& FormatString::operator=(const FormatString& other) {
    if (this != &other) {
        // Moving hands over the vectors' storage, so the pointers collected in the copy still fit
        // the items they arrive with.
        FormatString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::optional<FormatString> FormatString::parse(std::string_view text, std::string* error) {
    FormatString format;
    Parser parser(text);
    if (!parser.parseAll(format.m_items)) {
        if (error) {
            *error = parser.error();
        }
        return std::nullopt;
    }
    format.m_text = std::string(text);
    // Has to wait until parsing is done, because items move while the tree is being built.
    format.index();
    return format;
}

void FormatString::index() {
    int nextId = 0;
    int nextColumn = 0;
    numberItems(m_items, nextId, nextColumn);
    // Set before layout() is called below, which reserves its result by this count.
    m_itemCount = nextId;
    m_columns.clear();
    m_hasHeaders = false;
    collect(m_items, m_columns, m_hasHeaders);
    m_lineCount = 1;
    m_groupHeaderRows = 0;
    // Drag overrides can be left out here, since widths have no effect on lines or depth.
    for (const PlacedItem& placed : layout()) {
        m_lineCount = std::max(m_lineCount, placed.line + placed.lines);
        if (placed.item->isGroup && placed.item->header) {
            // A headed group inside another headed one has depth 1, which makes two rows.
            m_groupHeaderRows = std::max(m_groupHeaderRows, placed.headerDepth + 1);
        }
    }
}

std::vector<PlacedItem> FormatString::layout(const std::function<int(int id)>& widthOverride) const {
    std::vector<PlacedItem> out;
    out.reserve(static_cast<std::size_t>(m_itemCount));
    LayoutContext context{widthOverride, out};
    layoutItems(m_items, 0, 0, 0, context);
    return out;
}

Alignment FormatString::headerAlignmentOf(const FormatItem& item) {
    if (item.headerAlignment) {
        return *item.headerAlignment;
    }
    if (item.isGroup) {
        return Alignment{Align::Center, 0};
    }
    // The indent carries over even when decimal turns into right: data "D(8)" gives a header
    // aligned right with indent 8.
    Alignment alignment = item.data;
    if (alignment.align == Align::Decimal) {
        alignment.align = Align::Right;
    }
    return alignment;
}

} // namespace fund::ui
