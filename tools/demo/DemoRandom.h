#pragma once

// The demo's only source of chance. The standard distributions differ between library
// implementations, so the draws are made here from the engine's raw output: the same
// seed gives the same sample everywhere, and screenshots repeat.

#include <cstddef>
#include <cstdint>
#include <random>

namespace fund::demo {

class DemoRandom {
public:
    explicit DemoRandom(std::uint32_t seed);

    // An integer in [low, high].
    int between(int low, int high);
    // True in `percent` cases out of a hundred.
    bool chance(int percent);
    // An index into a table of `size` entries.
    std::size_t index(std::size_t size);
    // An index into a table of weights, drawn in proportion to them.
    std::size_t weighted(const int* weights, std::size_t size);

    template <class Table> const auto& pick(const Table& table) { return table[index(std::size(table))]; }

private:
    std::mt19937 m_engine;
};

} // namespace fund::demo
