/*
 * Checks how a menu text, entries parted by '|', is turned into numbered popup entries. The main
 * test parses each text, flattens every entry through describe into one short string and compares
 * whole lists, so a failure prints both menus in readable form. The other tests look entries up by
 * item number and check which letter an ampersand makes the access key.
 */
#include "platform/ui/PopupText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace fund::ui;

namespace {

// An entry written the short way: "S" separator, else flags then caption,
// flags '~' disabled, '+' checked, '-' unchecked check item.
struct Expected {
    const char* text;
    std::vector<std::string> entries; // "3 ~ &Удалить" = item 3, disabled; "-" separator
    int items;
};

// A disabled, unticked check item 7 gives "7 ~- text"; a plain one gives "7 text", without a
// second space.
std::string describe(const PopupEntry& e) {
    if (e.separator) {
        return "-";
    }
    std::string flags;
    if (!e.enabled) {
        flags += '~';
    }
    if (e.checkable) {
        flags += e.checked ? '+' : '-';
    }
    return std::to_string(e.number) + " " + flags + (flags.empty() ? "" : " ") + e.text;
}

TEST(PopupText, ItemsSeparatorsDisabledAndCheckItems) {
    // In "a||b|" the empty pieces give neither an entry nor a number, so b is item 2.
    const std::vector<Expected> cases = {
        {"&Insert|&Change|&Delete|-|&Select", {"1 &Insert", "2 &Change", "3 &Delete", "-", "4 &Select"}, 4},
        {"&Добавить|~&Изменить|~&Удалить|-|~&Выбрать",
         {"1 &Добавить", "2 ~ &Изменить", "3 ~ &Удалить", "-", "4 ~ &Выбрать"},
         4},
        {"&Insert|&Выбрать варианта для клиента|&Delete|-|~&Select",
         {"1 &Insert", "2 &Выбрать варианта для клиента", "3 &Delete", "-", "4 ~ &Select"},
         4},
        {"&Insert|~&Change|~&Удалить ненужный вариант",
         {"1 &Insert", "2 ~ &Change", "3 ~ &Удалить ненужный вариант"},
         3},
        // the zoom menu: '+' ticks the current choice, the separator is not counted
        {"-No Zoom|-|+Page Width|-50%|-75%|-100%|-200%|-300%",
         {"1 - No Zoom", "-", "2 + Page Width", "3 - 50%", "4 - 75%", "5 - 100%", "6 - 200%", "7 - 300%"},
         7},
        {"a||b|", {"1 a", "2 b"}, 2},
        {"", {}, 0},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.text);
        const PopupText popup(c.text);
        std::vector<std::string> got;
        for (const PopupEntry& e : popup.entries()) {
            got.push_back(describe(e));
        }
        EXPECT_EQ(got, c.entries);
        // Separators are left out of this count: the first menu has five entries and four items.
        EXPECT_EQ(popup.itemCount(), c.items);
    }
}

TEST(PopupText, ItemNumbersFindTheirEntries) {
    const PopupText popup("&Insert|~&Change|-|&Select");
    ASSERT_NE(popup.item(3), nullptr);
    EXPECT_EQ(popup.item(3)->text, "&Select");
    EXPECT_FALSE(popup.item(2)->enabled);
    // Item numbers run from 1 to 3 here; outside that range the lookup gives null.
    EXPECT_EQ(popup.item(0), nullptr);
    EXPECT_EQ(popup.item(4), nullptr);
}

TEST(PopupText, AccessKeys) {
    EXPECT_EQ(PopupText("&Insert").item(1)->accessKey, U'I');
    EXPECT_EQ(PopupText("~&Удалить").item(1)->accessKey, U'У');
    EXPECT_EQ(PopupText("Save &As").item(1)->accessKey, U'A');
    // The doubled ampersand stands for itself, so the key comes from the single one.
    EXPECT_EQ(PopupText("Fish && &Chips").item(1)->accessKey, U'C');
    EXPECT_EQ(PopupText("R&&D").item(1)->accessKey, 0U);
    EXPECT_EQ(PopupText("Trailing&").item(1)->accessKey, 0U);
    EXPECT_EQ(PopupText::plainText("Fish && &Chips"), "Fish & Chips");
    EXPECT_EQ(PopupText::plainText("&Выбрать"), "Выбрать");
}

} // namespace
