#pragma once

// A value of the filter expression evaluator: an exact number or Windows-1251 text, the
// two things record fields and globals hold (dates are bound as their day numbers).

#include "platform/numbers/Decimal.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fund::expr {

class Value {
public:
    enum class Kind { Number, Text };

    Value() = default;                                   // the number 0
    Value(numbers::Decimal number) : m_number(number) {} // NOLINT: numbers are values
    Value(std::int64_t integer) : m_number(integer) {}   // NOLINT: integers are values

    // Text that the value owns.
    static Value text(std::string cp1251);
    // Text that stays where it is, such as a record field: a getter returns fields this way
    // so that reading them costs no copy. The bytes must outlive the value.
    static Value textView(std::string_view cp1251);

    Kind kind() const { return m_kind; }
    bool isNumber() const { return m_kind == Kind::Number; }
    bool isText() const { return m_kind == Kind::Text; }

    // The number; 0 for text.
    const numbers::Decimal& number() const { return m_number; }
    // The text bytes (trailing blanks kept); empty for a number.
    std::string_view text() const;

    // A number, or text that reads as one (blanks around allowed); empty otherwise.
    std::optional<numbers::Decimal> asNumber() const;
    // The number for arithmetic: text that is not a number counts as 0.
    numbers::Decimal toNumber() const;
    // Text, or the number written plainly ("-45.50").
    std::string toText() const;

    // Non-zero number, or text that is not all blanks.
    bool isTrue() const;

private:
    Kind m_kind = Kind::Number;
    numbers::Decimal m_number;
    std::string m_owned;
    // Set for borrowed text; owned text is read from m_owned so that copies stay valid.
    const char* m_viewData = nullptr;
    std::size_t m_viewSize = 0;
    bool m_borrowed = false;
};

// Compares as the filters do: two numbers, or a number and text that reads as a number,
// numerically; anything else as text with trailing blanks ignored, byte by byte.
std::strong_ordering compare(const Value& a, const Value& b);

} // namespace fund::expr
