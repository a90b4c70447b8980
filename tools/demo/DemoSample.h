#pragma once

// A realistic sample of the fund's data: districts of one city, the fund's credit
// amounts, new buildings floor by floor, and a queue of clients with their contracts,
// passports and the housing they want and hand over. Some clients fit each other for the
// pair matching and some want new housing that the buildings still have free.

#include "store/Records.h"

#include <cstdint>
#include <vector>

namespace fund::demo {

struct DemoSample {
    static constexpr std::uint32_t defaultSeed = 19960415;
    static constexpr int defaultClients = 300;
    // The client list shows four-digit numbers.
    static constexpr int maxClients = 9999;

    std::vector<store::Region> districts;
    // In physical order; the last is the fund's total.
    std::vector<store::Kredit> credits;
    std::vector<store::Novoe> buildings;
    // Numbered 1, 2, 3 ... in the order of their contract dates.
    std::vector<store::Base> clients;

    // The same arguments give the same sample.
    static DemoSample generate(int clients, std::uint32_t seed = defaultSeed);
};

} // namespace fund::demo
