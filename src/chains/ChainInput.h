#pragma once

// What the chain planner works on, taken from the queue and the new buildings: every
// client with their place in the queue, what they want and what they hand over, and the
// free new apartments building by building. Widget- and file-free, so tests can state it.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fund::chains {

// An apartment as the matchings compare it: rooms, floor and district (letter case
// counts, trailing blanks do not).
struct Housing {
    std::uint8_t rooms = 0;
    std::uint8_t floor = 0;
    std::string district;

    // Rooms, floor and district all filled in.
    bool complete() const { return rooms != 0 && floor != 0 && !district.empty(); }
    // NOLINTNEXTLINE(modernize-use-nullptr): the 0 the defaulted comparison compares with
    friend auto operator<=>(const Housing&, const Housing&) = default;
};

struct Candidate {
    std::int64_t number = 0;   // BAS:NUM
    std::int64_t position = 0; // rank in the queue order among all its records, from 1
    std::uint8_t now = 0;      // BAS:NOW
    Housing wish;
    std::optional<Housing> handed; // BAS:SD 1: the apartment the client gives up
};

// Free apartments of one room count in one building record.
struct FreeApartments {
    std::size_t building = 0; // index of the building record, in record order
    Housing housing;
    int count = 0;
};

struct PlanInput {
    std::vector<Candidate> clients;   // any order
    std::vector<FreeApartments> free; // in building record order
};

// The operator's limits: a ring of at most `ringClients` clients, a chain of at most
// `chainMoves` moves. 0 for either allows none of that kind.
struct Limits {
    int ringClients = 3;
    int chainMoves = 4;
};

// Who takes part, as the chain rules see them.
bool takesNewHousing(const Candidate& c);
bool waits(const Candidate& c);

} // namespace fund::chains
