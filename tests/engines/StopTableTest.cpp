#include "engines/StopTable.h"

#include "platform/text/Cp1251.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace fund::engines;

namespace {

std::string cp(const char* utf8) {
    return *fund::text::toCp1251(utf8);
}

std::vector<double> numberStops(double high, double low) {
    NumberStops stops;
    stops.BuildNumberStops(high, low);
    std::vector<double> out;
    for (int i = 0; i < 100; ++i) {
        out.push_back(stops.NextNumberStop());
    }
    return out;
}

std::vector<std::string> textStops(const char* high, const char* low, int width = 20) {
    TextStops stops;
    stops.BuildTextStops(cp(high), cp(low), width, StopFlags::Letters, 0);
    std::vector<std::string> out;
    for (int i = 0; i < 100; ++i) {
        out.push_back(fund::text::fromCp1251(stops.NextTextStop()));
    }
    return out;
}

} // namespace

TEST(NumberStops, SpreadEvenlyFromLowToHigh) {
    const auto stops = numberStops(1000, 10); // step 990 / 99 = 10
    EXPECT_DOUBLE_EQ(stops[0], 10);
    EXPECT_DOUBLE_EQ(stops[1], 20);
    EXPECT_DOUBLE_EQ(stops[50], 510);
    EXPECT_DOUBLE_EQ(stops[98], 990);
    EXPECT_DOUBLE_EQ(stops[99], 1000);
}

TEST(NumberStops, StoredAsTheFieldHoldsThem) {
    StopTable table;
    table.buildNumbers(100, 0, 0); // step 1.0101...
    EXPECT_EQ(table.numberStop(1), 0);
    EXPECT_EQ(table.numberStop(2), 1);
    EXPECT_EQ(table.numberStop(51), 51); // 50.505 rounds up
    EXPECT_EQ(table.numberStop(99), 99); // 98.99
    EXPECT_EQ(table.numberStop(100), 100);

    table.buildNumbers(1.5, 0.5, 2); // a field with two decimals keeps its cents
    EXPECT_EQ(table.numberStop(1), 50);
    EXPECT_EQ(table.numberStop(100), 150);
}

TEST(NumberStops, ThumbIsTheFirstStopNotBelowTheKey) {
    StopTable table;
    table.buildNumbers(1000, 10, 0);
    EXPECT_EQ(table.thumbForNumber(5), 0);    // below every stop: index 1 shows as 0
    EXPECT_EQ(table.thumbForNumber(10), 0);   // equal to stop 1
    EXPECT_EQ(table.thumbForNumber(11), 2);   // stop 2 is 20
    EXPECT_EQ(table.thumbForNumber(505), 51); // stop 51 is 510
    EXPECT_EQ(table.thumbForNumber(1000), 100);
    EXPECT_EQ(table.thumbForNumber(1001), 101); // above every stop
}

TEST(TextStops, AlphabetFollowsTheFlagsInCodeOrder) {
    EXPECT_EQ(TextStops::alphabetFor(StopFlags::Digits), "0123456789");

    const std::string punctuation = TextStops::alphabetFor(StopFlags::Punctuation);
    EXPECT_EQ(punctuation.size(), 30u);
    EXPECT_EQ(punctuation.front(), ' ');
    EXPECT_EQ(punctuation.back(), '\xA3');

    // upper-case letters of the Cyrillic code page: A-Z, 15 letters among 0x80-0xBF, А-Я
    const std::string letters = TextStops::alphabetFor(StopFlags::Letters);
    ASSERT_EQ(letters.size(), 73u);
    EXPECT_EQ(letters.substr(0, 3), "ABC");
    EXPECT_EQ(letters[26], '\x80');    // Ђ
    EXPECT_EQ(letters[36], '\xA8');    // Ё
    EXPECT_EQ(letters[41], '\xC0');    // А
    EXPECT_EQ(letters.back(), '\xDF'); // Я

    EXPECT_EQ(TextStops::alphabetFor(StopFlags::Letters | StopFlags::LowerCase).size(), 73u * 2 + 1); // and µ
}

TEST(TextStops, ListKindForcesUpperCaseLetters) {
    TextStops stops;
    stops.BuildTextStops("B", "A", 4, StopFlags::Digits, 1);
    EXPECT_EQ(stops.alphabet().size(), 73u);
}

// Worked by hand: base 74 (73 letters and the empty digit), A=1 ... Z=26, Ґ=36, А=42 ... Я=73.
TEST(TextStops, LatinPairWithCommonPrefix) {
    TextStops stops;
    stops.BuildTextStops("ABD", "ABC", 20, StopFlags::Letters, 0);
    EXPECT_EQ(stops.prefix(), "AB");
    EXPECT_EQ(stops.lowValue(), 3 * 405224);                             // "C"
    EXPECT_EQ(stops.highValue(), 4 * 405224 + 73 * 5476 + 73 * 74 + 73); // "D" padded with Я
    EXPECT_EQ(stops.step(), 8186);                                       // 810447 / 99

    const auto all = textStops("ABD", "ABC");
    EXPECT_EQ(all[0], "ABC");
    EXPECT_EQ(all[1], "ABCAҐД"); // 1223858 = (3, 1, 36, 46)
    EXPECT_EQ(all[99], "ABDЯЯЯ");
}

TEST(TextStops, CyrillicPairsUpperCaseTheirFragments) {
    struct Case {
        const char* low;
        const char* high;
        int call;
        const char* stop;
    };
    const Case cases[] = {
        // prefix "А"; ВИАС = 18106823, ЗИНО = 20133902, step 20475
        {"Авиастроительный", "Азино", 0, "АВИАС"},
        {"Авиастроительный", "Азино", 1, "АВМWҐ"},  // 18127298 = (44, 54, 23, 36)
        {"Авиастроительный", "Азино", 50, "АЕOЇS"}, // 19130573 = (47, 15, 39, 19)
        {"Авиастроительный", "Азино", 99, "АЗИНО"},
        // low is a prefix of high: the low fragment is empty, step 244295
        {"Ново", "Новосибирский", 0, "Ново"},
        {"Ново", "Новосибирский", 1, "НовоВГU"}, // 244295 = (0, 44, 45, 21)
        {"Ново", "Новосибирский", 99, "НовоСИБИ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textStops(c.high, c.low)[static_cast<std::size_t>(c.call)], c.stop)
            << c.low << " .. " << c.high << " call " << c.call;
    }
}

TEST(TextStops, TableThumbComparesUpperCased) {
    StopTable table;
    table.buildTexts(cp("Якутская"), cp("Авиастроительный"), 20);
    EXPECT_EQ(fund::text::fromCp1251(fund::text::trimRight(table.textStop(1))), "АВИА");
    EXPECT_EQ(table.textStop(1).size(), 20u); // padded to the field's width
    // stops keep four characters after the prefix, so the lowest key lies above stop 1 and
    // the highest beyond stop 100: that is the 101 case
    EXPECT_EQ(table.thumbForText(cp("авиа")), 0);
    EXPECT_EQ(table.thumbForText(cp("авиастроительный")), 2);
    EXPECT_EQ(table.thumbForText(cp("ЯКУТ")), 100);
    EXPECT_EQ(table.thumbForText(cp("Якутская")), 101);
    // МОСК lies between stop 39 "МІXЦ" and stop 40 "МХБЗ"
    EXPECT_EQ(table.thumbForText(cp("Московский")), 40);
}
