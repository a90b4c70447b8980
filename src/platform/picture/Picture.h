#pragma once

// Display pictures: how a value is shown in a list, an entry field or a report, and how
// typed text is read back. "@s20", "@n4", "@n6.2b", "@n_7b", "@N-15", "@N3", "@n_12",
// "@d6.", and patterns such as "@pСтр <<<#p" for the report page counter.
//
// Codes this program knows:
//   @sN       text of N characters.
//   @n[-][_]W[.D][b]
//             a number right aligned in W positions with D decimals. Thousands are grouped
//             with ',' unless '_' is given; '-' lets the field take negative numbers
//             (shown with a leading minus); a trailing 'b' shows zero as blank. @N is the
//             same as @n. A field without '-' refuses negative input.
//   @d6.      a date as dd.mm.yyyy ('/' or '-' in place of '.' change the separator); no
//             date shows blank.
//   @p...p    a pattern (also written without '@'): '<' is a digit shown blank while it is
//             a leading zero, '#' a digit always shown, every other character is literal.
// Widths count characters, not bytes: pictures and texts are UTF-8.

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
    int width() const { return m_width; }   // characters shown
    int places() const { return m_places; } // decimals of a number picture
    bool blankWhenZero() const { return m_blankZero; }
    bool grouped() const { return m_grouped; }

    // The display text. Numbers, dates and patterns give exactly width() characters, right
    // aligned, and all '#' when the value does not fit (a value is never cut). Strings give
    // the text itself, cut to width() characters, without padding.
    // A value of another kind than the picture's is converted first: a number picture
    // shows a date as its day number and reads text as a number; a date picture reads a
    // number as a day number; a string picture shows numbers and dates in plain form.
    std::string format(const Value& value) const;
    std::string formatNumber(const numbers::Decimal& value) const;
    // What a string picture shows of `text`, in place: the text cut to width() characters.
    void cutToWidth(std::string& text) const;
    // What the picture shows for a value it cannot hold: width() '#'.
    std::string overflowSign() const;
    std::string formatDate(const dates::Date& value) const;

    // Reads typed text back; accepts everything format() produces. Blanks around are ignored.
    // Numbers: an optional leading '-', digits, an optional point and decimals, and ','
    //   between groups of three where the picture groups; blank means zero. Refused when
    //   the integer digits do not fit the picture's positions, when it has more decimals
    //   than the picture's places (zeros after them are fine), when negative and the
    //   picture has no '-', or when it is not a number. The value comes at places() scale.
    // Dates: d.m.yyyy or dd.mm.yyyy ('.', '/' or '-' as separator) or ddmmyyyy; blank means
    //   no date; refused when the day does not exist or lies outside 29.12.1800-31.12.9999.
    // Patterns: the display form, or just the digits.
    // Strings: refused when longer than width() characters (trailing blanks do not count)
    //   or holding a character outside Windows-1251; the value has no trailing blanks.
    ParseResult parse(std::string_view text) const;

private:
    // Most integer digits a value of this sign can show.
    int integerCapacity(bool negative) const;
    std::string formatText(std::string_view text) const;
    std::size_t cutAt(std::string_view text) const;
    std::string formatPattern(const numbers::Decimal& value) const;
    ParseResult parseNumber(std::string_view text) const;
    ParseResult parseDate(std::string_view text) const;
    ParseResult parseText(std::string_view text) const;
    ParseResult parsePattern(std::string_view text) const;

    Kind m_kind = Kind::String;
    std::string m_code;
    int m_width = 0;
    int m_places = 0;
    bool m_blankZero = false;
    bool m_grouped = false;
    bool m_signed = false; // takes negative input ('-' in the code)
    char m_separator = '.';
    std::string m_pattern; // Kind::Pattern: the characters between the two 'p's
};

} // namespace fund::picture
