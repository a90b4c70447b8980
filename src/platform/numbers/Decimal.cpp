/*
 * Does exact decimal arithmetic on int64 units with a scale of 0 to 6 places. Sums, differences
 * and comparisons first bring both operands to the larger scale through unitsAtScale, while
 * products and quotients work out a scale of their own. Intermediate results are 128 bits wide,
 * and divideRounded rounds them where places are lost. Arithmetic results are then clamped into
 * int64, so an overflow sticks at the limit instead of wrapping.
 */
#include "platform/numbers/Decimal.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace fund::numbers {
namespace {

__extension__ using Wide = __int128;

// Fits int64 up to n = 18; the largest n asked for here is 12, in divide.
constexpr std::int64_t pow10(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

// Divides rounding half away from zero.
Wide divideRounded(Wide value, Wide divisor) {
    // The sign is set aside so that rounding works on magnitudes: -5 / 2 gives 2 remainder 1,
    // twice the remainder reaches 2, so the result is -3.
    const bool negative = (value < 0) != (divisor < 0);
    Wide a = value < 0 ? -value : value;
    const Wide d = divisor < 0 ? -divisor : divisor;
    Wide q = a / d;
    if ((a % d) * 2 >= d) {
        ++q;
    }
    return negative ? -q : q;
}

std::int64_t clampToInt64(Wide v) {
    constexpr Wide hi = std::numeric_limits<std::int64_t>::max();
    constexpr Wide lo = std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

// Stays wide because raising the scale can multiply the units by a million. Lowering it rounds:
// 1.25 at scale 1 is 125 / 10, which gives 13.
Wide unitsAtScale(const Decimal& d, int scale) {
    if (scale >= d.scale()) {
        return static_cast<Wide>(d.units()) * pow10(scale - d.scale());
    }
    return divideRounded(d.units(), pow10(d.scale() - scale));
}

} // namespace

// Clamps the scale but leaves the units alone, so callers must rescale first: 5 units at scale 8
// would read as 0.000005.
Decimal Decimal::fromUnits(std::int64_t units, int scale) {
    Decimal d;
    d.m_units = units;
    d.m_scale = std::clamp(scale, 0, maxScale);
    return d;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t units = 0;
    int scale = 0;
    int significant = 0;
    bool point = false;
    bool digits = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        digits = true;
        if (point) {
            // A seventh decimal place is refused even when it is a zero.
            if (scale == maxScale) {
                return std::nullopt;
            }
            ++scale;
        }
        // Leading zeros do not count, so "000123" has three significant digits. The limit of 18
        // keeps units below 10^18, inside int64.
        if (units != 0 || c != '0') {
            ++significant;
        }
        if (significant > 18) {
            return std::nullopt;
        }
        units = units * 10 + (c - '0');
    }
    // Refuses a lone "."; ".5" and "5." both pass.
    if (!digits) {
        return std::nullopt;
    }
    return fromUnits(negative ? -units : units, scale);
}

Decimal Decimal::rescaled(int scale) const {
    scale = std::clamp(scale, 0, maxScale);
    return fromUnits(clampToInt64(unitsAtScale(*this, scale)), scale);
}

int Decimal::integerDigits() const {
    std::int64_t whole = m_units / pow10(m_scale);
    whole = whole < 0 ? -whole : whole;
    int n = 0;
    while (whole > 0) {
        whole /= 10;
        ++n;
    }
    return n;
}

// Rounds before counting, because rounding can add a digit: 9.99 with one place becomes 10.0 and
// no longer fits a field of 2 digits.
bool Decimal::fits(int digits, int places) const {
    const Decimal r = rescaled(places);
    return r.integerDigits() <= digits - places;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.m_scale, b.m_scale);
    return Decimal::fromUnits(clampToInt64(unitsAtScale(a, s) + unitsAtScale(b, s)), s);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.m_scale, b.m_scale);
    return Decimal::fromUnits(clampToInt64(unitsAtScale(a, s) - unitsAtScale(b, s)), s);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    Wide product = static_cast<Wide>(a.m_units) * b.m_units;
    // Scales add up: 1.50 * 2.0 is 150 * 20 = 3000 at scale 3, or 3.000. Places beyond the sixth
    // are rounded off.
    int s = a.m_scale + b.m_scale;
    if (s > Decimal::maxScale) {
        product = divideRounded(product, pow10(s - Decimal::maxScale));
        s = Decimal::maxScale;
    }
    return Decimal::fromUnits(clampToInt64(product), s);
}

std::optional<Decimal> Decimal::divide(const Decimal& a, const Decimal& b, int scale) {
    if (b.m_units == 0) {
        return std::nullopt;
    }
    scale = std::clamp(scale, 0, maxScale);
    // a/b at `scale` = a.units * 10^(scale + b.scale - a.scale) / b.units
    const int shift = scale + b.m_scale - a.m_scale;
    // With a negative shift the divisor grows instead: 1.000 / 3 at scale 2 has shift -1, so 1000
    // / 30 gives 33, or 0.33.
    Wide numerator = a.m_units;
    Wide denominator = b.m_units;
    if (shift >= 0) {
        numerator *= pow10(shift);
    } else {
        denominator *= pow10(-shift);
    }
    return fromUnits(clampToInt64(divideRounded(numerator, denominator)), scale);
}

// Compares the unclamped wide units, so large values stay distinct, and 1.5 equals 1.50.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.m_scale, b.m_scale);
    const Wide x = unitsAtScale(a, s);
    const Wide y = unitsAtScale(b, s);
    return x < y ? std::strong_ordering::less : (x > y ? std::strong_ordering::greater : std::strong_ordering::equal);
}

std::string Decimal::toString() const {
    const bool negative = m_units < 0;
    // Negated in the wide type because the lowest int64 has no positive counterpart.
    const auto magnitude = static_cast<unsigned long long>(negative ? -static_cast<Wide>(m_units) : m_units);
    std::string digits = std::to_string(magnitude);
    if (m_scale > 0) {
        // Zeros are added until one digit stands before the point: 5 units at scale 2 become
        // "005", then "0.05".
        if (static_cast<int>(digits.size()) <= m_scale) {
            digits.insert(0, static_cast<std::size_t>(m_scale + 1 - static_cast<int>(digits.size())), '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(m_scale), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

} // namespace fund::numbers
