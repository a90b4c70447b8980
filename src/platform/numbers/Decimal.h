#pragma once

// Exact fixed-point decimals: a value is units * 10^-scale. No binary floating point
// anywhere in money or area arithmetic.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fund::numbers {

class Decimal {
public:
    static constexpr int maxScale = 6;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t integer) : m_units(integer) {} // NOLINT: integers are decimals
    static Decimal fromUnits(std::int64_t units, int scale);

    // "123", "-45.50", "0.5"; blanks around are allowed, nothing else. Empty when malformed
    // or beyond 18 significant digits.
    static std::optional<Decimal> parse(std::string_view text);

    std::int64_t units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // The value at another scale; fewer places round half away from zero.
    Decimal rescaled(int scale) const;
    // Units at the given scale (rounded half away from zero).
    std::int64_t unitsAt(int scale) const { return rescaled(scale).m_units; }

    // Number of digits before the point (0 for |x| < 1).
    int integerDigits() const;
    // True when the value, rounded to `places`, fits a field of `digits` digits.
    bool fits(int digits, int places) const;

    Decimal operator-() const { return fromUnits(-m_units, m_scale); }
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Quotient rounded half away from zero to `scale` places; empty when b is zero.
    static std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int scale);

    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return std::is_eq(a <=> b); }

    // Plain text: "-45.50" (all places of its scale), "0".
    std::string toString() const;

private:
    std::int64_t m_units = 0;
    int m_scale = 0;
};

// A decimal(Digits, Places) field of a record.
template <int Digits, int Places> class DecimalField {
public:
    static constexpr int digits = Digits;
    static constexpr int places = Places;

    DecimalField() = default;

    Decimal value() const { return Decimal::fromUnits(m_units, Places); }
    operator Decimal() const { return value(); } // NOLINT: fields read as values

    // Stores the value rounded to the field's places; false (field unchanged) when it has
    // more integer digits than the field holds.
    bool assign(const Decimal& v) {
        if (!v.fits(Digits, Places)) {
            return false;
        }
        m_units = v.unitsAt(Places);
        return true;
    }
    // For values known to fit (copies between fields of the same type, small constants).
    DecimalField& operator=(const Decimal& v) {
        assign(v);
        return *this;
    }

    std::int64_t units() const { return m_units; }
    void setUnits(std::int64_t units) { m_units = units; }
    bool isZero() const { return m_units == 0; }
    void clear() { m_units = 0; }

    friend bool operator==(const DecimalField& a, const DecimalField& b) { return a.m_units == b.m_units; }

private:
    std::int64_t m_units = 0;
};

} // namespace fund::numbers
