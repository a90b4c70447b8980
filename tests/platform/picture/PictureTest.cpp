/*
 * Tests pictures, short codes that decide how a value is shown and how typed text is read back. A
 * code is compiled into a Picture; format turns a string, number or date into text, and parse
 * turns text into a value or an error message. The tests go through compiling, formatting, a round
 * trip through both, and typed input. Showing is more lenient than typing: a number too wide for a
 * number picture is still displayed whole, while the same number typed in is refused.
 */
#include "platform/picture/Picture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using fund::dates::Date;
using fund::numbers::Decimal;
using fund::picture::Kind;
using fund::picture::Picture;
using fund::picture::Value;

namespace {

// A code that does not compile fails the test but still returns a picture. value_or evaluates its
// argument on every call, so "@s1" has to stay a valid code.
Picture pic(const std::string& code) {
    auto p = Picture::compile(code);
    EXPECT_TRUE(p.has_value()) << code;
    return p.value_or(*Picture::compile("@s1"));
}

Decimal num(const char* text) {
    return Decimal::parse(text).value();
}

Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d).value();
}

} // namespace

TEST(Picture, CompilesEveryPictureTheWindowsAndReportsUse) {
    struct Case {
        const char* code;
        Kind kind;
        int width;
        int places;
        bool blankZero;
        bool grouped;
    };
    // Width counts every position shown: @n6.2b has six, for three digits, the point and two
    // decimals, and @d6. has ten, as in 05.03.2024. A pattern's width counts the characters
    // between its two p's, so Стр <<<# gives 8, though its Cyrillic letters take two bytes each. A
    // trailing b blanks zero, and _ turns grouping off.
    const Case cases[] = {
        {"@s10", Kind::String, 10, 0, false, false},       {"@s15", Kind::String, 15, 0, false, false},
        {"@s20", Kind::String, 20, 0, false, false},       {"@s70", Kind::String, 70, 0, false, false},
        {"@n1", Kind::Number, 1, 0, false, true},          {"@n1b", Kind::Number, 1, 0, true, true},
        {"@n2", Kind::Number, 2, 0, false, true},          {"@n2b", Kind::Number, 2, 0, true, true},
        {"@n3", Kind::Number, 3, 0, false, true},          {"@n3b", Kind::Number, 3, 0, true, true},
        {"@n4", Kind::Number, 4, 0, false, true},          {"@n5", Kind::Number, 5, 0, false, true},
        {"@n_5b", Kind::Number, 5, 0, true, false},        {"@n_6b", Kind::Number, 6, 0, true, false},
        {"@n_7b", Kind::Number, 7, 0, true, false},        {"@n_12", Kind::Number, 12, 0, false, false},
        {"@n6.2b", Kind::Number, 6, 2, true, true},        {"@N2", Kind::Number, 2, 0, false, true},
        {"@N3", Kind::Number, 3, 0, false, true},          {"@N-15", Kind::Number, 15, 0, false, true},
        {"@d6.", Kind::Date, 10, 0, false, false},         {"@pСтр <<<#p", Kind::Pattern, 8, 0, false, false},
        {"pСтр <<<#p", Kind::Pattern, 8, 0, false, false},
    };
    for (const Case& c : cases) {
        const auto p = Picture::compile(c.code);
        ASSERT_TRUE(p.has_value()) << c.code;
        EXPECT_EQ(p->kind(), c.kind) << c.code;
        // The code comes back as it was given, with or without @ and in its own letter case.
        EXPECT_EQ(p->code(), c.code);
        EXPECT_EQ(p->width(), c.width) << c.code;
        EXPECT_EQ(p->places(), c.places) << c.code;
        EXPECT_EQ(p->blankWhenZero(), c.blankZero) << c.code;
        EXPECT_EQ(p->grouped(), c.grouped) << c.code;
    }
}

TEST(Picture, RejectsMalformedCodes) {
    // Near misses of valid codes: @n3.2 leaves no place for a digit before the point, @n6.2bb
    // repeats the flag, @d6 lacks its separator, and @p<<< has no closing p. @pабвp has no digit
    // position, so it could show no number.
    for (const char* code : {"",    "@",     "s20",   "@s",    "@s0",     "@sx",   "@s20x", "@n",    "@n0",
                             "@n_", "@n3.2", "@n6.",  "@n6.7", "@n6.2bb", "@n--5", "@n__5", "@n_19", "@n5x",
                             "@d6", "@d7.",  "@d6.x", "@p<<<", "@pабвp",  "p",     "pp",    "@x5",   "@N-"}) {
        EXPECT_FALSE(Picture::compile(code).has_value()) << code;
    }
}

TEST(Picture, FormatsEachPictureForDisplay) {
    struct Case {
        const char* code;
        Value value;
        const char* shown;
    };
    // Numbers are padded on the left to the width; text is not padded. Separators are dropped when
    // they do not fit: -999,999,999,999 needs 16 positions, so @N-15 shows -999999999999 with two
    // blanks before it. Rounding comes before the test for zero, so 0.004 is blank under @n6.2b
    // while 0.005 shows 0.01. In a pattern, < leaves a leading zero blank and # shows it, which
    // makes 5 under @p<#<p a blank, 0 and 5. Hashes mark what cannot be shown, such as 10000 in
    // four digit positions.
    const std::vector<Case> cases = {
        // text: cut at the width in characters, not bytes
        {"@s10", std::string("Иванов"), "Иванов"},
        {"@s10", std::string("Кузнецова-Ли"), "Кузнецова-"},
        {"@s20", std::string(), ""},
        {"@s15", std::string("AB 123456"), "AB 123456"},
        // whole numbers, grouped unless '_'
        {"@n1", Decimal(0), "0"},
        {"@n1", Decimal(7), "7"},
        {"@n1", Decimal(10), "10"}, // never hidden or cut: the whole value
        {"@n1b", Decimal(0), " "},
        {"@n1b", Decimal(3), "3"},
        {"@n2", Decimal(7), " 7"},
        {"@n2b", Decimal(0), "  "},
        {"@n2b", Decimal(12), "12"},
        {"@n3", Decimal(100), "100"},
        {"@n3b", Decimal(0), "   "},
        {"@n3b", Decimal(36), " 36"},
        {"@n4", Decimal(12), "  12"},
        {"@n4", Decimal(999), " 999"},
        {"@n4", Decimal(1000), "1000"}, // "1,000" needs five positions: shown without the separator
        {"@n4", Decimal(-5), "  -5"},   // shown, never cut, though it cannot be typed
        {"@n5", Decimal(1234), "1,234"},
        {"@n_5b", Decimal(0), "     "},
        {"@n_5b", Decimal(12345), "12345"},
        {"@n_5b", Decimal(123456), "123456"},
        {"@n_6b", Decimal(999999), "999999"},
        {"@n_6b", Decimal(1000000), "1000000"}, // a 7-digit first payment
        {"@n_7b", Decimal(1500000), "1500000"},
        {"@n_12", num("250000000000"), "250000000000"},
        {"@n_12", num("1000000000000"), "1000000000000"},
        {"@N2", Decimal(10), "10"},
        {"@N3", Decimal(0), "  0"},
        {"@N3", Decimal(100), "100"},
        {"@N-15", num("5000000"), "      5,000,000"},
        {"@N-15", num("-1234567"), "     -1,234,567"},
        {"@N-15", num("999999999999"), "999,999,999,999"},
        {"@N-15", num("-99999999999"), "-99,999,999,999"},
        {"@N-15", num("-999999999999"), "  -999999999999"},
        // decimals round half away from zero
        {"@n6.2b", num("45.5"), " 45.50"},
        {"@n6.2b", num("62.345"), " 62.35"},
        {"@n6.2b", num("0.005"), "  0.01"},
        {"@n6.2b", num("0.004"), "      "},
        {"@n6.2b", Decimal(0), "      "},
        {"@n6.2b", num("999.995"), "1000.00"},
        {"@n6.2b", num("1234.5"), "1234.50"},
        // dates
        {"@d6.", ymd(2024, 3, 5), "05.03.2024"},
        {"@d6.", ymd(1800, 12, 29), "29.12.1800"},
        {"@d6.", ymd(9999, 12, 31), "31.12.9999"},
        {"@d6.", Date{}, "          "},
        {"@d6.", Date::fromDayNumber(-5), "##########"},
        // the page counter
        {"@pСтр <<<#p", Decimal(1), "Стр    1"},
        {"@pСтр <<<#p", Decimal(12), "Стр   12"},
        {"@pСтр <<<#p", Decimal(0), "Стр    0"},
        {"@pСтр <<<#p", Decimal(9999), "Стр 9999"},
        {"@pСтр <<<#p", Decimal(10000), "########"},
        {"pСтр <<<#p", Decimal(3), "Стр    3"},
        {"@p<#<p", Decimal(5), " 05"},
        // a value of another kind is converted, not dropped
        {"@n4", Date::fromDayNumber(4), "   4"},
        {"@d6.", Decimal(4), "01.01.1801"},
        {"@n_5b", std::string("123"), "  123"},
        {"@n_5b", std::string("abc"), "#####"},
        {"@s10", num("45.50"), "45.50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pic(c.code).format(c.value), c.shown) << c.code << " [" << c.shown << "]";
    }
}

TEST(Picture, ReadsBackWhatItShows) {
    const char* codes[] = {"@n1",   "@n2b",  "@n3b",   "@n4", "@n5",   "@n_5b",      "@n_6b",
                           "@n_7b", "@n_12", "@n6.2b", "@N3", "@N-15", "@pСтр <<<#p"};
    const char* values[] = {"0",     "1",    "7",      "12",      "99", "100",      "999",         "1000",
                            "12345", "45.5", "999.99", "1234567", "-1", "-1234567", "250000000000"};
    for (const char* code : codes) {
        const Picture p = pic(code);
        for (const char* text : values) {
            const Decimal v = num(text);
            const std::string shown = p.format(v);
            // a value wider than its picture is shown whole but cannot be typed back
            if (shown.find('#') != std::string::npos || shown.size() > static_cast<std::size_t>(p.width()) ||
                (v.isNegative() && code != std::string("@N-15"))) {
                continue;
            }
            const auto read = p.parse(shown);
            ASSERT_TRUE(read.value.has_value()) << code << " [" << shown << "]: " << read.error;
            // Showing may round, so the value read is compared with the rounded one: 45.5 under
            // @n4 shows 46, and 45.5 rescaled to no decimals is 46 too.
            EXPECT_EQ(std::get<Decimal>(*read.value), v.rescaled(p.places())) << code << " [" << shown << "]";
        }
    }
    const Picture date = pic("@d6.");
    // The empty date is shown as ten blanks and has to come back as an empty date, not as an
    // error.
    for (const Date d : {ymd(2024, 2, 29), ymd(1800, 12, 29), ymd(9999, 12, 31), Date{}}) {
        const auto read = date.parse(date.format(d));
        ASSERT_TRUE(read.value.has_value()) << read.error;
        EXPECT_EQ(std::get<Date>(*read.value), d);
    }
}

TEST(Picture, ParsesTypedNumbers) {
    struct Case {
        const char* code;
        const char* typed;
        const char* value; // nullptr: refused
        const char* error; // part of the message when refused
    };
    // The limits count digits, not characters. @n6.2b leaves 6 - 1 - 2 = 3 digits before the
    // point, so 1234.5 is refused; @N-15 gives one position to the sign, which leaves 14 digits,
    // yet -999,999,999,999 passes with its 16 characters because it has only 12 digits. Separators
    // are optional but must stand at every third digit, and are read only where the picture
    // groups. Zeros at the end of the decimals do not count, so 45.500 is read and 45.555 is not.
    // Empty input is 0, and -0 passes because it is not negative.
    const Case cases[] = {
        {"@n4", "12", "12", ""},
        {"@n4", "  12 ", "12", ""},
        {"@n4", "", "0", ""},
        {"@n4", "999", "999", ""},
        {"@n4", "1234", "1234", ""},
        {"@n4", "12345", nullptr, "at most 4 digits"},
        {"@n4", "-3", nullptr, "negative"},
        {"@n4", "abc", nullptr, "\"abc\" is not a number"},
        {"@n4", "1 234", nullptr, "not a number"},
        {"@n4", "+5", nullptr, "not a number"},
        {"@n4", "-", nullptr, "not a number"},
        {"@n4", ".", nullptr, "not a number"},
        {"@n4", "1.2.3", nullptr, "not a number"},
        {"@n1", "-0", "0", ""},
        {"@n1", "10", nullptr, "at most 1 digit)"},
        {"@n_5b", "12345", "12345", ""},
        {"@n_5b", "00012", "12", ""},
        {"@n_5b", "123456", nullptr, "Value 123456 does not fit the field (at most 5 digits)"},
        {"@n_5b", "1,234", nullptr, "not a number"}, // the picture shows no separators
        {"@n5", "1,234", "1234", ""},
        {"@n5", "1234", "1234", ""},
        {"@n5", "12,34", nullptr, "not a number"},
        {"@n5", "1,2345", nullptr, "not a number"},
        {"@n5", ",123", nullptr, "not a number"},
        {"@n5", "12345", "12345", ""},
        {"@n5", "123456", nullptr, "at most 5 digits"},
        {"@n6.2b", "45.5", "45.5", ""},
        {"@n6.2b", " 45.50", "45.5", ""},
        {"@n6.2b", "45.500", "45.5", ""},
        {"@n6.2b", ".5", "0.5", ""},
        {"@n6.2b", "7.", "7", ""},
        {"@n6.2b", "45.555", nullptr, "too many decimals (at most 2)"},
        {"@n6.2b", "1234.5", nullptr, "at most 3 digits before the point"},
        {"@n6.2b", "-1", nullptr, "negative"},
        {"@n_7b", "45.5", nullptr, "whole numbers only"},
        {"@n_7b", "9999999", "9999999", ""},
        {"@n_12", "999999999999", "999999999999", ""},
        {"@n_12", "1000000000000", nullptr, "at most 12 digits"},
        {"@N3", "100", "100", ""},
        {"@N-15", "-1,234,567", "-1234567", ""},
        {"@N-15", "-1234567", "-1234567", ""},
        {"@N-15", "-999,999,999,999", "-999999999999", ""},
        {"@N-15", "-123456789012345", nullptr, "at most 14 digits"},
        {"@N-15", "999,999,999,999", "999999999999", ""},
        {"@N-15", "--5", nullptr, "not a number"},
        {"@pСтр <<<#p", "Стр   12", "12", ""},
        {"@pСтр <<<#p", "12", "12", ""},
        {"@pСтр <<<#p", "12345", nullptr, "at most 4 digits"},
        {"@pСтр <<<#p", "Стр 12 3", nullptr, "does not match"},
    };
    for (const Case& c : cases) {
        // Under a pattern the bare number is read as well as the full text: both "Стр   12" and
        // "12" give 12.
        const auto read = pic(c.code).parse(c.typed);
        if (c.value) {
            ASSERT_TRUE(read.value.has_value()) << c.code << " [" << c.typed << "]: " << read.error;
            EXPECT_EQ(std::get<Decimal>(*read.value), num(c.value)) << c.code << " [" << c.typed << "]";
        } else {
            EXPECT_FALSE(read.value.has_value()) << c.code << " [" << c.typed << "]";
            EXPECT_NE(read.error.find(c.error), std::string::npos)
                << c.code << " [" << c.typed << "]: " << read.error;
        }
    }
}

TEST(Picture, NumbersComeAtThePicturesPlaces) {
    // Decimals compare equal across scales, so the checks by value would also accept 45.5 at one
    // decimal; here scale and units are read directly. 4550 units at scale 2 are 45.50.
    const auto read = pic("@n6.2b").parse("45.5");
    ASSERT_TRUE(read.value.has_value());
    EXPECT_EQ(std::get<Decimal>(*read.value).scale(), 2);
    EXPECT_EQ(std::get<Decimal>(*read.value).units(), 4550);
}

TEST(Picture, ParsesTypedDates) {
    struct Case {
        const char* typed;
        int y, m, d;       // 0: no date
        const char* error; // non-empty: refused, with this in the message
    };
    // Three kinds of refusal are told apart. Input with the wrong shape is not a date: mixed
    // separators, a two-digit year, or seven digits where eight are needed without separators. A
    // well-formed day that its month lacks does not exist, such as 29.02.1900, since 1900 is no
    // leap year. A real day before 29.12.1800 is outside the calendar. Blank input is accepted as
    // no date.
    const Case cases[] = {
        {"05.03.2024", 2024, 3, 5, ""},
        {"5.3.2024", 2024, 3, 5, ""},
        {" 05.03.2024 ", 2024, 3, 5, ""},
        {"05032024", 2024, 3, 5, ""},
        {"5/3/2024", 2024, 3, 5, ""},
        {"29.02.2024", 2024, 2, 29, ""},
        {"29.12.1800", 1800, 12, 29, ""},
        {"31.12.9999", 9999, 12, 31, ""},
        {"", 0, 0, 0, ""},
        {"          ", 0, 0, 0, ""},
        {"31.04.2024", 0, 0, 0, "Date 31.04.2024 does not exist"},
        {"29.02.2023", 0, 0, 0, "does not exist"},
        {"29.02.1900", 0, 0, 0, "does not exist"},
        {"00.01.2024", 0, 0, 0, "does not exist"},
        {"32.01.2024", 0, 0, 0, "does not exist"},
        {"01.13.2024", 0, 0, 0, "does not exist"},
        {"28.12.1800", 0, 0, 0, "outside the calendar"},
        {"5.3.24", 0, 0, 0, "not a date"},
        {"05.03-2024", 0, 0, 0, "not a date"},
        {"5..2024", 0, 0, 0, "not a date"},
        {"1.1.10000", 0, 0, 0, "not a date"},
        {"123.1.2024", 0, 0, 0, "not a date"},
        {"0503202", 0, 0, 0, "not a date"},
        {"завтра", 0, 0, 0, "not a date"},
    };
    const Picture p = pic("@d6.");
    for (const Case& c : cases) {
        const auto read = p.parse(c.typed);
        if (*c.error == '\0') {
            ASSERT_TRUE(read.value.has_value()) << c.typed << ": " << read.error;
            // Zeros stand for the empty date and are not handed to ymd.
            const Date expected = c.y == 0 ? Date{} : ymd(c.y, c.m, c.d);
            EXPECT_EQ(std::get<Date>(*read.value), expected) << c.typed;
        } else {
            EXPECT_FALSE(read.value.has_value()) << c.typed;
            EXPECT_NE(read.error.find(c.error), std::string::npos) << c.typed << ": " << read.error;
        }
    }
}

TEST(Picture, ParsesTypedText) {
    struct Case {
        const char* typed;
        const char* value; // nullptr: refused
        const char* error;
    };
    // Typed text over the limit is refused, although format cuts the same twelve characters to
    // Кузнецова-; cutting here would lose part of the input without telling the user. Trailing
    // blanks are dropped from the value.
    const Case cases[] = {
        {"Иванов", "Иванов", ""},
        {"Иванов    ", "Иванов", ""},
        {"Абвгдежзий", "Абвгдежзий", ""}, // ten characters, twenty bytes
        {"", "", ""},
        {"Ёлкин №5", "Ёлкин №5", ""},
        {"Кузнецова-Ли", nullptr, "longer than 10 characters"},
        {"ab中", nullptr, "'中' cannot be stored"},
        {"ab\xff", nullptr, "not valid UTF-8"},
    };
    const Picture p = pic("@s10");
    for (const Case& c : cases) {
        const auto read = p.parse(c.typed);
        if (c.value) {
            ASSERT_TRUE(read.value.has_value()) << c.typed << ": " << read.error;
            EXPECT_EQ(std::get<std::string>(*read.value), c.value);
        } else {
            EXPECT_FALSE(read.value.has_value()) << c.typed;
            EXPECT_NE(read.error.find(c.error), std::string::npos) << c.typed << ": " << read.error;
        }
    }
}
