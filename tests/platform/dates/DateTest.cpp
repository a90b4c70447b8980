/*
 * Checks the calendar in both directions: real days turn into day numbers and back without loss,
 * and impossible ones give an empty result.
 */
#include "platform/dates/Date.h"

#include <gtest/gtest.h>

using fund::dates::Date;
using fund::dates::YearMonthDay;

TEST(Date, DayNumbersRoundTrip) {
    EXPECT_EQ(Date::fromYmd(1800, 12, 29)->dayNumber(), 1);
    // 29 December 1800 is day 1, so the 30th and 31st are 2 and 3 and the new year starts at 4.
    EXPECT_EQ(Date::fromYmd(1801, 1, 1)->dayNumber(), 4);
    EXPECT_EQ(Date::fromYmd(9999, 12, 31)->dayNumber(), Date::lastDay);
    for (std::int32_t n = 1; n < Date::lastDay; n += 9973) {
        const YearMonthDay ymd = Date::fromDayNumber(n).ymd();
        EXPECT_EQ(Date::fromYmd(ymd.year, ymd.month, ymd.day)->dayNumber(), n);
    }
    EXPECT_EQ(Date::fromYmd(2024, 2, 29)->ymd(), (YearMonthDay{2024, 2, 29}));
    EXPECT_LT(*Date::fromYmd(2023, 12, 31), *Date::fromYmd(2024, 1, 1));
    EXPECT_TRUE(Date().isNull());
    EXPECT_FALSE(Date::today().isNull());
}

TEST(Date, RefusesDaysThatDoNotExist) {
    EXPECT_FALSE(Date::fromYmd(2023, 2, 29));
    // 1900 divides by 100 but not by 400, so it has no leap day; 2000 divides by 400 and has one.
    EXPECT_FALSE(Date::fromYmd(1900, 2, 29));
    EXPECT_TRUE(Date::fromYmd(2000, 2, 29));
    EXPECT_FALSE(Date::fromYmd(2024, 4, 31));
    EXPECT_FALSE(Date::fromYmd(2024, 13, 1));
    EXPECT_FALSE(Date::fromYmd(2024, 0, 1));
    EXPECT_FALSE(Date::fromYmd(1800, 12, 28)); // day 0 means no date
    EXPECT_FALSE(Date::fromYmd(10000, 1, 1));
}
