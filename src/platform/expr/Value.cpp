/*
 * Holds a number or a text and converts between them on demand. Text is either owned or borrowed,
 * and text() hides the difference from the other methods. Conversion to a number goes through
 * Decimal::parse, so whatever that refuses counts as text.
 */
#include "platform/expr/Value.h"

#include "platform/text/Cp1251.h"

namespace fund::expr {

Value Value::text(std::string cp1251) {
    Value v;
    v.m_kind = Kind::Text;
    v.m_owned = std::move(cp1251);
    return v;
}

Value Value::textView(std::string_view cp1251) {
    Value v;
    v.m_kind = Kind::Text;
    v.m_viewData = cp1251.data();
    v.m_viewSize = cp1251.size();
    v.m_borrowed = true;
    return v;
}

std::string_view Value::text() const {
    if (m_kind != Kind::Text) {
        return {};
    }
    return m_borrowed ? std::string_view(m_viewData, m_viewSize) : std::string_view(m_owned);
}

std::optional<numbers::Decimal> Value::asNumber() const {
    if (m_kind == Kind::Number) {
        return m_number;
    }
    return numbers::Decimal::parse(text());
}

numbers::Decimal Value::toNumber() const {
    return asNumber().value_or(numbers::Decimal());
}

std::string Value::toText() const {
    return m_kind == Kind::Text ? std::string(text()) : m_number.toString();
}

bool Value::isTrue() const {
    return m_kind == Kind::Number ? !m_number.isZero() : !text::trimRight(text()).empty();
}

// Mixed operands that do not both read as numbers are turned into two texts, so the recursion ends
// after one step: number 5 against "abc" compares "5" with "abc" and gives less. Bytes compare as
// unsigned, which puts Cyrillic letters after ASCII.
std::strong_ordering compare(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) {
        return a.number() <=> b.number();
    }
    if (a.isNumber() != b.isNumber()) {
        const auto x = a.asNumber();
        const auto y = b.asNumber();
        if (x && y) {
            return *x <=> *y;
        }
        // Text that is no number against a number: compare the number's plain text.
        return compare(Value::text(a.toText()), Value::text(b.toText()));
    }
    const int c = text::trimRight(a.text()).compare(text::trimRight(b.text()));
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

} // namespace fund::expr
