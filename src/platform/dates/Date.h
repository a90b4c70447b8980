#pragma once

// Dates as day numbers: day 1 is 29 December 1800, so 1 January 1801 is day 4; 0 means
// "no date". The same numbers are stored in the data files.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace fund::dates {

struct YearMonthDay {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const YearMonthDay&, const YearMonthDay&) = default;
};

class Date {
public:
    static constexpr std::int32_t firstDay = 1;       // 1800-12-29
    static constexpr std::int32_t lastDay = 2994626;  // 9999-12-31

    constexpr Date() = default;
    static constexpr Date fromDayNumber(std::int32_t day) {
        Date d;
        d.m_day = day;
        return d;
    }
    // Empty when the date does not exist or lies outside 1800-12-29 .. 9999-12-31.
    static std::optional<Date> fromYmd(int year, int month, int day);
    static Date today();

    std::int32_t dayNumber() const { return m_day; }
    bool isNull() const { return m_day == 0; }
    void clear() { m_day = 0; }
    // Valid only for a non-null date.
    YearMonthDay ymd() const;

    // NOLINTNEXTLINE(modernize-use-nullptr): the 0 the defaulted comparison compares with
    friend auto operator<=>(const Date&, const Date&) = default;

private:
    std::int32_t m_day = 0;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);

} // namespace fund::dates
