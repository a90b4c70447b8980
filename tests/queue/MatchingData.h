#pragma once

// The contents of the four files the matching runs read and write, generated at random,
// written to a working directory and read back, so that two runs can be compared.

#include "store/Records.h"

#include <random>
#include <string>
#include <vector>

namespace fund::store {
class ThreadState;
}

namespace fund::testing {

struct MatchingData {
    std::vector<store::Base> clients;     // in the order added; read back sorted by number
    std::vector<store::Podbor> pairs;     // in record order
    std::vector<store::Novoe> buildings;  // in record order
    std::vector<store::Variant> variants; // in record order

    // Small value domains, so that wishes, districts, flags and pair numbers collide often.
    static MatchingData small(std::mt19937& random);
    // A queue as the fund keeps it: `clients` clients (at most 99,999, the numbers BAS:NUM
    // holds), most with both apartments described.
    static MatchingData large(std::mt19937& random, int clients);

    // Adds everything in one transaction; the state must have the files open. `replace`
    // empties the four files first.
    void write(store::ThreadState& state, bool replace = false) const;
    static MatchingData read(store::ThreadState& state);
    // One file in record order (clients too).
    static std::vector<store::Base> readClients(store::ThreadState& state);
    static std::vector<store::Podbor> readPairs(store::ThreadState& state);
    static std::vector<store::Novoe> readBuildings(store::ThreadState& state);
    static std::vector<store::Variant> readVariants(store::ThreadState& state);

    friend bool operator==(const MatchingData& a, const MatchingData& b);
};

// Where two contents first differ, for a failure message ("" when equal).
std::string firstDifference(const MatchingData& a, const MatchingData& b);

} // namespace fund::testing
