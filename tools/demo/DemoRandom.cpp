/*
 * Turns raw 32-bit engine output into bounded integers. The other draws all go through between, so
 * they share one engine state and the order of calls decides every later result.
 */
#include "DemoRandom.h"

#include <stdexcept>

namespace fund::demo {

DemoRandom::DemoRandom(std::uint32_t seed) : m_engine(seed) {}

int DemoRandom::between(int low, int high) {
    if (high < low) {
        throw std::invalid_argument("empty range");
    }
    const auto span = static_cast<std::uint32_t>(high - low) + 1u;
    // rejection keeps every value equally likely
    const std::uint32_t limit = span == 0 ? 0 : (0xFFFFFFFFu / span) * span;
    // For a span of 100 the limit is 4294967200; the 96 draws from there up would favour the low
    // remainders, so they are drawn again.
    std::uint32_t draw = static_cast<std::uint32_t>(m_engine());
    while (limit != 0 && draw >= limit) {
        draw = static_cast<std::uint32_t>(m_engine());
    }
    return low + static_cast<int>(span == 0 ? draw : draw % span);
}

bool DemoRandom::chance(int percent) {
    return between(1, 100) <= percent;
}

std::size_t DemoRandom::index(std::size_t size) {
    if (size == 0) {
        throw std::invalid_argument("empty table");
    }
    return static_cast<std::size_t>(between(0, static_cast<int>(size) - 1));
}

// With weights 10, 30, 40, 20 a draw of 45 falls to 35, 5, then -35 and gives index 2. The weights
// must add up to at least 1, or between throws.
std::size_t DemoRandom::weighted(const int* weights, std::size_t size) {
    int total = 0;
    for (std::size_t i = 0; i < size; ++i) {
        total += weights[i];
    }
    int draw = between(1, total);
    for (std::size_t i = 0; i < size; ++i) {
        draw -= weights[i];
        if (draw <= 0) {
            return i;
        }
    }
    return size - 1;
}

} // namespace fund::demo
