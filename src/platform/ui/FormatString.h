#pragma once

// A list box's format string: the columns of a list, their widths in dialog units,
// alignments, headers, pictures, groups and stacked lines, e.g.
// "24R(2)|M~Ид.№~C(0)@n4@[80L(2)|M@s20@/80L(2)|M@s20@]|M~Ф.И.О.~".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fund::ui {

enum class Align { Left, Right, Center, Decimal };

struct Alignment {
    Align align = Align::Left;
    int indent = 0; // dialog units from the aligned edge (from the centre for Center)
    friend bool operator==(const Alignment&, const Alignment&) = default;
};

// One column or one group of columns.
struct FormatItem {
    bool isGroup = false;
    int width = 0;                            // dialog units; a group's may be absent or not positive
    bool widthGiven = false;                  // always true for a column
    Alignment data;                           // columns only
    bool rightBorder = false;                 // '|'
    bool resizable = false;                   // 'M'
    std::optional<std::string> header;        // UTF-8, between '~'
    std::optional<Alignment> headerAlignment; // as written after the header
    std::string picture;                      // "@n4" for "@n4@"; empty when none; columns only
    bool lineBreakAfter = false;              // '/': the next item starts a new text line
    std::vector<FormatItem> children;         // groups only
    int id = 0;                               // pre-order number over all items, from 0
    int column = -1;                          // columns: index into FormatString::columns(); groups: -1
};

// Where an item lands inside one entry, in dialog units and text lines.
struct PlacedItem {
    const FormatItem* item = nullptr;
    int x = 0;
    int width = 0;
    int line = 0;        // first text line of the entry the item occupies
    int lines = 1;       // text lines it takes
    int headerDepth = 0; // headed groups around it
};

class FormatString {
public:
    FormatString() = default; // no columns
    // Copies re-point columns() at their own items.
    FormatString(const FormatString& other);
    FormatString& operator=(const FormatString& other);
    FormatString(FormatString&&) noexcept = default;
    FormatString& operator=(FormatString&&) noexcept = default;

    // Empty when the text is malformed; `error` (if given) then says where and why.
    static std::optional<FormatString> parse(std::string_view text, std::string* error = nullptr);

    const std::string& text() const { return m_text; }
    const std::vector<FormatItem>& items() const { return m_items; }
    // The columns in order of appearance; their index is the cell index of a row.
    const std::vector<const FormatItem*>& columns() const { return m_columns; }
    int itemCount() const { return m_itemCount; }

    // Places every item. `widthOverride(id)`, when given, returns a width in dialog units that
    // replaces the item's own (a border the user dragged), or a negative value to keep it.
    std::vector<PlacedItem> layout(const std::function<int(int id)>& widthOverride = {}) const;

    // Text lines one entry takes, and rows of group headers above the column headers.
    int lineCount() const { return m_lineCount; }
    int groupHeaderRows() const { return m_groupHeaderRows; }
    bool hasHeaders() const { return m_hasHeaders; }

    // The header alignment in force: as written, else the column's data alignment (decimal
    // shows right) and centred for groups.
    static Alignment headerAlignmentOf(const FormatItem& item);

private:
    void index();

    std::string m_text;
    std::vector<FormatItem> m_items;
    std::vector<const FormatItem*> m_columns;
    int m_itemCount = 0;
    int m_lineCount = 1;
    int m_groupHeaderRows = 0;
    bool m_hasHeaders = false;
};

} // namespace fund::ui
