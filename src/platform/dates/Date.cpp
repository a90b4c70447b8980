/*
 * Converts between calendar dates and day numbers by way of days since 1970, shifted by a fixed
 * epoch. fromYmd checks the calendar, then the supported range, before it stores a number; ymd
 * runs the inverse arithmetic. Both directions count years from March, so a leap day comes last in
 * its year and month offsets need no leap-year case.
 */
#include "platform/dates/Date.h"

#include <ctime>

namespace fund::dates {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Division truncates toward zero, so negative years are lowered first: -1 gives (-1 - 399) /
    // 400 = -1 instead of 0, which keeps yoe in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // 1 January 1801 is month 10 of March-based year 1800: (153 * 10 + 2) / 5 + 1 - 1 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr YearMonthDay civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing: doe 73354 becomes 73354 - 50 + 2 - 0 = 73306, and
    // 73306 / 365 = 200.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Day number 0 is 1800-12-28.
constexpr std::int64_t epoch = daysFromCivil(1800, 12, 28);
static_assert(daysFromCivil(9999, 12, 31) - epoch == Date::lastDay);
static_assert(daysFromCivil(1801, 1, 1) - epoch == 4);

} // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

std::optional<Date> Date::fromYmd(int year, int month, int day) {
    // A month outside 1..12 has 0 days, so it fails here, before the casts to unsigned.
    if (year < 1800 || year > 9999 || day < 1 || day > daysInMonth(year, month)) {
        return std::nullopt;
    }
    const std::int64_t n = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - epoch;
    // 28 December 1800 is a real date but gives n = 0, which is reserved for "no date".
    if (n < firstDay || n > lastDay) {
        return std::nullopt;
    }
    return fromDayNumber(static_cast<std::int32_t>(n));
}

Date Date::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).value_or(Date{});
}

YearMonthDay Date::ymd() const { return civilFromDays(epoch + m_day); }

} // namespace fund::dates
