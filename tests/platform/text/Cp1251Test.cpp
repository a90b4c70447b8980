#include "platform/text/Cp1251.h"
#include "platform/text/FixedString.h"

#include <gtest/gtest.h>

using namespace fund::text;

TEST(Cp1251, RoundTripsEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const auto back = toCp1251(fromCp1251(all));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
    // into a string that held a longer text before
    std::string into(1000, 'x');
    fromCp1251(all, into);
    EXPECT_EQ(into, fromCp1251(all));
    fromCp1251("\xA8\xE6", into);
    EXPECT_EQ(into, "Ёж");
}

TEST(Cp1251, ConvertsCyrillicAndRefusesWhatTheCodePageLacks) {
    EXPECT_EQ(toCp1251("Ёж №5").value(), std::string("\xA8\xE6 \xB9" "5"));
    EXPECT_FALSE(toCp1251("日本").has_value());
    EXPECT_FALSE(toCp1251("\xC3").has_value());      // truncated sequence
    EXPECT_FALSE(toCp1251("Я\xD0").has_value());     // truncated after a letter
    EXPECT_FALSE(toCp1251("\xD0\x41").has_value());  // a letter's lead byte, no continuation
    EXPECT_FALSE(toCp1251("\xC0\xAF").has_value());  // overlong
    EXPECT_FALSE(toCp1251("\xED\xA0\x80").has_value()); // surrogate
    EXPECT_TRUE(isRepresentable("Привет, world"));
    EXPECT_EQ(utf8Length("Район"), 5u);
}

TEST(Cp1251, FoldingIgnoresCaseAndSortsYoWithYe) {
    EXPECT_EQ(foldUtf8("иванов  "), "ИВАНОВ");
    EXPECT_EQ(foldUtf8("ёлкин"), foldUtf8("Елкин"));
    EXPECT_EQ(foldUtf8("Smith"), "SMITH");
    // alphabet order survives folding: Я after Ю after Ё(=Е) after Д
    EXPECT_LT(foldUtf8("дом"), foldUtf8("ёж"));
    EXPECT_LT(foldUtf8("ёж"), foldUtf8("жук"));
    EXPECT_LT(foldUtf8("Юг"), foldUtf8("ящик"));
    EXPECT_EQ(compareNoCase(*toCp1251("Петров "), *toCp1251("ПЕТРОВ")), 0);
    // The second letter decides, В after Б, whatever the case or trailing blank.
    EXPECT_GT(compareNoCase(*toCp1251("Ав"), *toCp1251("аб ")), 0);
    EXPECT_LT(compareNoCase(*toCp1251("Аб"), *toCp1251("Абв")), 0);
}

TEST(FixedString, PadsRefusesAndTrims) {
    FixedString<5> s;
    EXPECT_TRUE(s.isBlank());
    EXPECT_EQ(s.bytes(), "     ");
    EXPECT_TRUE(s.setUtf8("Дом"));
    EXPECT_EQ(s.utf8(), "Дом");
    EXPECT_EQ(s.bytes().size(), 5u);
    EXPECT_FALSE(s.setUtf8("Слишком"));  // too long: unchanged
    EXPECT_FALSE(s.setUtf8("日"));       // not in the code page: unchanged
    EXPECT_EQ(s.utf8(), "Дом");
    EXPECT_TRUE(s.setUtf8("12345   ")); // trailing blanks do not count
    EXPECT_EQ(s.utf8(), "12345");
}
