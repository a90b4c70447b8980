#pragma once

// What the raw matching programs on SQLite and on a server share: the client columns a pair
// copies and the same hand-out as the program's, over clients of either's own kind.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fund::bench::raw {

inline std::string housingKey(std::int64_t rooms, std::int64_t floor, const std::string& district) {
    std::string key;
    key.push_back(static_cast<char>(rooms));
    key.push_back(static_cast<char>(floor));
    return key + district; // stored without trailing blanks
}

// The client columns a pair copies, in the pair file's order (NUM -> NUM1, NUM2 …).
constexpr std::array<const char*, 17> copied = {"NUM",    "DATA",   "NUMK",     "NOM",     "PRENOM",   "PAPA",
                                                "PLOB",   "CENAM2", "KOLKOM",   "ETAG",    "REGION",   "SDKOLKOM",
                                                "SDETAG", "SDREGION", "SDCENAM2", "SDSUM", "SDPLOB"};
enum Copied { NUM, KOLKOM = 8, ETAG = 9, REGION = 10, SDKOLKOM = 11, SDETAG = 12, SDREGION = 13 };

struct Pair {
    std::int64_t number;
    std::size_t first;
    std::size_t second;
};

// In queue order, each offered apartment goes to the earliest client that may be served and
// wants it; `Client` has ind, sdind, now, served, given, number(column) and text(column).
template <class Client>
std::vector<Pair> handOut(std::vector<Client>& queue, std::vector<bool>& taken) {
    std::unordered_map<std::string, std::vector<std::size_t>> offered;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const Client& c = queue[i];
        if (c.sdind == 0 && c.number(SDKOLKOM) != 0 && c.number(SDETAG) != 0 && !c.text(SDREGION).empty()) {
            offered[housingKey(c.number(SDKOLKOM), c.number(SDETAG), c.text(SDREGION))].push_back(i);
        }
    }
    std::vector<Pair> pairs;
    std::size_t counter = 1;
    for (std::size_t f = 0; f < queue.size(); ++f) {
        const Client& first = queue[f];
        if (first.now != 0 || first.ind != 0 || first.number(KOLKOM) == 0 || first.number(ETAG) == 0 ||
            first.text(REGION).empty()) {
            continue;
        }
        const auto found = offered.find(housingKey(first.number(KOLKOM), first.number(ETAG), first.text(REGION)));
        if (found == offered.end()) {
            continue;
        }
        bool ownStaysOffered = false;
        for (std::size_t p : found->second) {
            if (p == f) {
                ownStaysOffered = true;
                continue;
            }
            while (counter < taken.size() && taken[counter]) {
                ++counter;
            }
            if (counter >= taken.size()) {
                return pairs;
            }
            pairs.push_back({static_cast<std::int64_t>(counter++), f, p});
            queue[p].given = true;
            queue[f].served = true;
        }
        found->second.assign(ownStaysOffered ? 1 : 0, f);
    }
    return pairs;
}

} // namespace fund::bench::raw
