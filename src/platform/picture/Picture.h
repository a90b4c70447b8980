#pragma once

// Display pictures: how a value is shown in a list, an entry field or a report, and how
// typed text is read back. "@s20", "@n4", "@n6.2b", "@n_7b", "@N-15", "@N3", "@n_12",
// "@d6.", and patterns such as "@pСтр <<<#p" for the report page counter.

#include "platform/dates/Date.h"
#include "platform/numbers/Decimal.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace fund::picture {

// A value as pictures see it: text (UTF-8), an exact number, or a date.
using Value = std::variant<std::string, numbers::Decimal, dates::Date>;

enum class Kind { String, Number, Date, Pattern };

struct ParseResult {
    std::optional<Value> value; // empty when refused
    std::string error;          // why, in plain English, when refused
};

class Picture {
public:
    // Empty when the code is not a picture this program knows.
    static std::optional<Picture> compile(std::string_view code);

    Kind kind() const { return m_kind; }
    const std::string& code() const { return m_code; }
    int width() const { return m_width; }     // characters shown
    int places() const { return m_places; }   // decimals of a number picture
    bool blankWhenZero() const { return m_blankZero; }
    bool grouped() const { return m_grouped; }

    // The display text, exactly width() characters for numbers and dates (right aligned),
    // the text itself cut to width() for strings; a number that does not fit shows "#"s.
    std::string format(const Value& value) const;
    std::string formatNumber(const numbers::Decimal& value) const;
    std::string formatDate(const dates::Date& value) const;

    // Reads typed text back. Numbers: optional sign, digits, optional point and decimals,
    // group separators allowed where the picture shows them; blank means zero. Refused when
    // it does not fit the picture's digits (too many integer digits or decimals) or is not a
    // number. Dates: day.month.year with a four-digit year; blank means no date; a date
    // that does not
    // exist is refused. Strings: refused when longer than width() or outside Windows-1251.
    ParseResult parse(std::string_view text) const;

private:
    Kind m_kind = Kind::String;
    std::string m_code;
    int m_width = 0;
    int m_places = 0;
    bool m_blankZero = false;
    bool m_grouped = false;
    bool m_signed = true;
    bool m_leadingMinus = false;
    std::string m_pattern; // Kind::Pattern: the characters between the two 'p's
};

} // namespace fund::picture
