/*
 * Checks how list format texts are turned into columns, groups and positions. A constant table
 * pairs format texts with the columns expected from them, and a parameterized test parses each
 * text, compares the counts, then compares the parsed columns and their places in the layout one
 * by one. The remaining tests take a text from that table by name or bring a short one of their
 * own, to look at groups, default header alignment, overridden widths, stacked lines, copies and
 * refused input. Each test parses afresh, so the table is the only thing they share.
 */
#include "platform/ui/FormatString.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace fund::ui;

namespace {

// One column as the list box should see it, with where the layout puts it.
struct Column {
    int width;
    Align align;
    // The number in parentheses after the alignment letter: 24R(2) gives 2, and 20C without
    // parentheses gives 0.
    int indent;
    const char* header; // nullptr: none
    // Tells an alignment written after the header from one left out: ~region~L(2) gives L2, while
    // ~Кредит~ followed directly by its picture gives none, although the header has text.
    std::optional<Alignment> headerAlignment;
    const char* picture;
    // Counts the widths of what stands before the column, and a group counts with its own width:
    // the second room group of NewBuildings starts at 225 + 39 = 264, not at 225 + 25.
    int x;
    int line;
};

struct FormatCase {
    const char* name;
    const char* text;
    // The tallest stack decides: three columns parted by slashes inside one group make 3, even
    // when the other columns need a single line.
    int lines;
    int groupHeaderRows;
    // Only real columns in the order they are written, with stacked ones following each other.
    // Groups are not listed, so NewBuildings has 15 entries here for 9 top-level items.
    std::vector<Column> columns;
};

constexpr Align L = Align::Left;
constexpr Align R = Align::Right;
constexpr Align C = Align::Center;
const std::optional<Alignment> none;
const std::optional<Alignment> C0 = Alignment{C, 0};
const std::optional<Alignment> L2 = Alignment{L, 2};
const std::optional<Alignment> R2 = Alignment{R, 2};

// Every list format of the windows.
const std::vector<FormatCase> formatCases = {
    {"PairList",
     "20C|M~№~@n4@56C|M~Покупающий~@n4@16C|M~Сдающий~@n4@",
     1,
     0,
     {{20, C, 0, "№", none, "@n4", 0, 0},
      {56, C, 0, "Покупающий", none, "@n4", 20, 0},
      {16, C, 0, "Сдающий", none, "@n4", 76, 0}}},
    {"VariantWindowClients",
     "24R(2)|M~Ид.№~C(0)@n4@[80L(2)|M@s20@/80L(2)|M@s20@/"
     "80L(2)|M@s20@]|M~Ф.И.О.~19R(7)|M~Ком~C(0)@n1@21R(7)|M~"
     "Этаж~C(0)@n2@80R(5)|M~Район~C(0)@s20@",
     3,
     1,
     {{24, R, 2, "Ид.№", C0, "@n4", 0, 0},
      {80, L, 2, nullptr, none, "@s20", 24, 0},
      {80, L, 2, nullptr, none, "@s20", 24, 1},
      {80, L, 2, nullptr, none, "@s20", 24, 2},
      {19, R, 7, "Ком", C0, "@n1", 104, 0},
      {21, R, 7, "Этаж", C0, "@n2", 123, 0},
      {80, R, 5, "Район", C0, "@s20", 144, 0}}},
    {"VariantWindowVariants",
     "83L(2)|M~Объект строительства~C(0)@s20@85L(2)|M~Адрес~C(0)@s20@20R(2)|M~Цена м2~C(0)@n_5b@",
     1,
     0,
     {{83, L, 2, "Объект строительства", C0, "@s20", 0, 0},
      {85, L, 2, "Адрес", C0, "@s20", 83, 0},
      {20, R, 2, "Цена м2", C0, "@n_5b", 168, 0}}},
    {"ClientVariants",
     "84L(2)|M~Объект строительства~@s20@83L(2)|M~Адрес~C(0)@s20@80R(2)|M~Цена м2~C(0)@n_5b@",
     1,
     0,
     {{84, L, 2, "Объект строительства", none, "@s20", 0, 0},
      {83, L, 2, "Адрес", C0, "@s20", 84, 0},
      {80, R, 2, "Цена м2", C0, "@n_5b", 167, 0}}},
    {"Credit", "80C|M~Кредит~@n_12@", 1, 0, {{80, C, 0, "Кредит", none, "@n_12", 0, 0}}},
    {"Region", "80L(2)|M~region~L(2)@s20@", 1, 0, {{80, L, 2, "region", L2, "@s20", 0, 0}}},
    {"NewBuildings",
     "80L(2)|M~Название объекта~C(0)@s20@[80L(2)|M~Район~C(0)@s20@/80L(2)|M~Адрес~C(0)@s20@]|M42R(10)|M~Цена "
     "м2~C(0)@n_5b@23R(7)|M~Этаж~C(0)@n2@[25L(5)|M~всего~L(2)@n2@/16R(5)|M~ост.~R(2)@n2@](39)|M~К-во 1 "
     "ком.~[25L(5)|M~всего~L(2)@n2@/16R(5)|M~ост.~R(2)@n2@](39)|M~К-во 2 ком.~[25L(5)|M~всего~L(2)@n2@/"
     "16R(5)|M~ост.~R(2)@n2@](39)|M~К-во 3 ком.~[25L(5)|M~всего~L(2)@n2@/16R(5)|M~ост.~R(2)@n2@](39)|M~К-во "
     "4 "
     "ком.~[25L(5)|M~всего~L(2)@n2@/16R(5)|M~ост.~R(2)@n2@](-3)|M~К-во 5 ком.~",
     2,
     1,
     {{80, L, 2, "Название объекта", C0, "@s20", 0, 0},
      {80, L, 2, "Район", C0, "@s20", 80, 0},
      {80, L, 2, "Адрес", C0, "@s20", 80, 1},
      {42, R, 10, "Цена м2", C0, "@n_5b", 160, 0},
      {23, R, 7, "Этаж", C0, "@n2", 202, 0},
      {25, L, 5, "всего", L2, "@n2", 225, 0},
      {16, R, 5, "ост.", R2, "@n2", 225, 1},
      {25, L, 5, "всего", L2, "@n2", 264, 0},
      {16, R, 5, "ост.", R2, "@n2", 264, 1},
      {25, L, 5, "всего", L2, "@n2", 303, 0},
      {16, R, 5, "ост.", R2, "@n2", 303, 1},
      {25, L, 5, "всего", L2, "@n2", 342, 0},
      {16, R, 5, "ост.", R2, "@n2", 342, 1},
      {25, L, 5, "всего", L2, "@n2", 381, 0},
      {16, R, 5, "ост.", R2, "@n2", 381, 1}}},
};

// Test names and failures show the list, not the bytes of the case.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatStrings : public ::testing::TestWithParam<FormatCase> {};

// The index in the case's column list is also the column number in the parsed format, so both
// sides are compared by position.
TEST_P(FormatStrings, ParseColumnByColumn) {
    const FormatCase& c = GetParam();
    std::string error;
    const auto format = FormatString::parse(c.text, &error);
    ASSERT_TRUE(format) << error;
    EXPECT_EQ(format->lineCount(), c.lines);
    EXPECT_EQ(format->groupHeaderRows(), c.groupHeaderRows);
    ASSERT_EQ(format->columns().size(), c.columns.size());

    // Sorted by column number, so the test does not depend on the order in which layout() returns
    // its items. Entries start as null, which later reveals a column the layout left out.
    std::vector<const PlacedItem*> placedColumns(c.columns.size());
    // Kept in a named vector because the pointers collected below point into it.
    const std::vector<PlacedItem> placed = format->layout();
    for (const PlacedItem& p : placed) {
        // Groups are placed too, but they are not columns and have no entry in the table.
        if (!p.item->isGroup) {
            // With at(), a column number outside the expected range throws and fails the test
            // instead of writing past the vector.
            placedColumns.at(static_cast<std::size_t>(p.item->column)) = &p;
        }
    }
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
        SCOPED_TRACE("column " + std::to_string(i));
        const Column& want = c.columns[i];
        const FormatItem& got = *format->columns()[i];
        EXPECT_EQ(got.width, want.width);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(got.data, (Alignment{want.align, want.indent}));
        // every column of the windows has a resizable right border
        EXPECT_TRUE(got.rightBorder);
        EXPECT_TRUE(got.resizable);
        EXPECT_EQ(got.header.has_value(), want.header != nullptr);
        if (want.header) {
            EXPECT_EQ(*got.header, want.header);
        }
        EXPECT_EQ(got.headerAlignment, want.headerAlignment);
        EXPECT_EQ(got.picture, want.picture);
        // Has to stop the test here, since the next lines read through the pointer.
        ASSERT_NE(placedColumns[i], nullptr);
        EXPECT_EQ(placedColumns[i]->x, want.x);
        // No width function is given to layout(), so a placed column keeps the width from the
        // text.
        EXPECT_EQ(placedColumns[i]->width, want.width);
        EXPECT_EQ(placedColumns[i]->line, want.line);
    }
}

// The case name becomes part of the test name, so names in the table must be unique and made of
// characters GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(WindowLists, FormatStrings, ::testing::ValuesIn(formatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Returns a reference into the constant table, so the text stays valid for the whole test.
const FormatCase& caseNamed(const std::string& name) {
    for (const FormatCase& c : formatCases) {
        if (name == c.name) {
            return c;
        }
    }
    // A misspelt name ends the calling test with that name as the message.
    throw std::logic_error(name);
}

TEST(FormatString, GroupsKeepTheirWidthHeaderAndBorder) {
    const auto format = FormatString::parse(caseNamed("NewBuildings").text);
    ASSERT_TRUE(format);
    const auto& items = format->items();
    ASSERT_EQ(items.size(), 9U); // name, district/address, price, floor, five room groups

    const FormatItem& districtAddress = items[1];
    EXPECT_TRUE(districtAddress.isGroup);
    // No number follows the closing bracket of this group, only |M, which makes it resizable
    // without giving it a width.
    EXPECT_FALSE(districtAddress.widthGiven);
    EXPECT_FALSE(districtAddress.header);
    EXPECT_TRUE(districtAddress.resizable);
    EXPECT_EQ(districtAddress.children.size(), 2U);
    // The slash after the first stacked column is kept as a flag on that column, not as an item.
    EXPECT_TRUE(districtAddress.children[0].lineBreakAfter);

    const FormatItem& oneRoom = items[4];
    EXPECT_TRUE(oneRoom.isGroup);
    EXPECT_EQ(oneRoom.width, 39);
    EXPECT_EQ(oneRoom.header, "К-во 1 ком.");
    // The header has no alignment of its own, and a group then centres it without indent.
    EXPECT_EQ(FormatString::headerAlignmentOf(oneRoom), (Alignment{Align::Center, 0}));

    // a group width that is not positive is taken from its columns
    const FormatItem& fiveRooms = items[8];
    // The parsed item keeps the number as written; only the layout replaces it. The columns of 25
    // and 16 are stacked, so the wider one gives 25.
    EXPECT_EQ(fiveRooms.width, -3);
    const auto placed = format->layout();
    const auto five =
        std::find_if(placed.begin(), placed.end(), [&](const PlacedItem& p) { return p.item == &fiveRooms; });
    ASSERT_NE(five, placed.end());
    EXPECT_EQ(five->width, 25);
    EXPECT_EQ(five->lines, 2);
}

TEST(FormatString, HeaderAlignmentDefaultsToTheColumns) {
    const auto format = FormatString::parse("84L(2)|M~Объект~@s20@30D(4)~Сумма~@n6.2@");
    ASSERT_TRUE(format);
    EXPECT_EQ(FormatString::headerAlignmentOf(*format->columns()[0]), (Alignment{Align::Left, 2}));
    EXPECT_EQ(format->columns()[1]->data, (Alignment{Align::Decimal, 4}));
    // A decimal column has no decimal header: it becomes right-aligned and keeps the indent of 4.
    EXPECT_EQ(FormatString::headerAlignmentOf(*format->columns()[1]), (Alignment{Align::Right, 4}));
    EXPECT_FALSE(format->columns()[1]->resizable);
}

TEST(FormatString, DraggedBordersMoveTheColumnsAfterThem) {
    const auto format = FormatString::parse(caseNamed("VariantWindowClients").text);
    ASSERT_TRUE(format);
    const int groupId = format->items()[1].id;
    // The function is asked by item id, and -1 leaves the width from the text in force.
    const auto placed = format->layout([&](int id) { return id == groupId ? 100 : -1; });
    const auto district =
        std::find_if(placed.begin(), placed.end(), [](const PlacedItem& p) { return p.item->column == 6; });
    ASSERT_NE(district, placed.end());
    // The group grows from 80 to 100, so the last column moves from 144 to 164.
    EXPECT_EQ(district->x, 24 + 100 + 19 + 21);
}

TEST(FormatString, StackedLinesOutsideGroupsStartAtTheLeftEdge) {
    const auto format = FormatString::parse("12R@n4@/40L@s20@30L@s20@/20L@s5@");
    ASSERT_TRUE(format);
    EXPECT_EQ(format->lineCount(), 3);
    const auto placed = format->layout();
    ASSERT_EQ(placed.size(), 4U);
    EXPECT_EQ(std::make_pair(placed[1].x, placed[1].line), std::make_pair(0, 1));
    EXPECT_EQ(std::make_pair(placed[2].x, placed[2].line), std::make_pair(40, 1));
    EXPECT_EQ(std::make_pair(placed[3].x, placed[3].line), std::make_pair(0, 2));
}

TEST(FormatString, CopiesPointAtTheirOwnColumns) {
    auto original = FormatString::parse("20C~a~@n4@[30L@s5@/30L@s5@]");
    ASSERT_TRUE(original);
    const FormatString copy = *original;
    // Destroys the source before the copy is read. Column pointers copied as they are would now
    // point at freed items, so a copy has to aim them at its own.
    original.reset();
    ASSERT_EQ(copy.columns().size(), 3U);
    EXPECT_EQ(copy.columns()[2]->picture, "@s5");
    EXPECT_EQ(copy.columns()[2]->column, 2);
}

TEST(FormatString, MalformedTextIsRefusedWithAReason) {
    for (const char* text : {"", "20", "20X", "L(2)", "20L(2", "20L(x)", "[20L", "20L]", "[]", "20L~open",
                             "20L@n4", "20L@@", "[20L](5)@n4@", "20L~a~Z", "20L#"}) {
        // Declared inside the loop, so a reason left from the text before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(FormatString::parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

} // namespace
