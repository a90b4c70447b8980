/*
 * Turns the clients and free apartments into the compact form the planners work on. Each distinct
 * apartment becomes a numbered type, and clients alike in new housing or waiting, type wished and
 * type handed over become one kind. Grouping sorts the clients by queue place, collects the kinds,
 * drops those that cannot be housed and indexes the waiting ones by wish. The result can then be
 * split into parts that share no types and so can be planned separately.
 */
#include "chains/ChainKinds.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace fund::chains {
namespace {

// Types numbered as first met, so the numbers never depend on the hashing.
class TypeIndex {
public:
    explicit TypeIndex(std::vector<Housing>& types) : m_types(types) {}
    int of(const Housing& h) {
        // The number offered is the next free place in m_types, and the vector grows just when the
        // type is new, so a type's number is also its index there.
        const auto [it, added] = m_ids.emplace(h, static_cast<int>(m_types.size()));
        if (added) {
            m_types.push_back(h);
        }
        return it->second;
    }

private:
    struct Hash {
        std::size_t operator()(const Housing& h) const {
            // Rooms and floor take a byte each: 2 rooms on floor 5 give 2 * 256 + 5 = 517.
            const std::size_t roomsAndFloor = (std::size_t{h.rooms} << 8U) | h.floor;
            return std::hash<std::string>()(h.district) * 31 + roomsAndFloor;
        }
    };
    std::vector<Housing>& m_types;
    std::unordered_map<Housing, int, Hash> m_ids;
};

// A kind's key: new housing or not, the type it receives and the type it hands over.
std::uint64_t kindKey(bool isNew, int wish, int handed) {
    // The parts must not overlap: handed + 1 fills bits 0 to 30, wish bits 31 to 61, the flag bit
    // 62. A new-housing kind with wish 3 and handed 0 gives 2^62 + 3 * 2^31 + 1.
    return (static_cast<std::uint64_t>(isNew) << 62U) | (static_cast<std::uint64_t>(wish) << 31U) |
           static_cast<std::uint64_t>(handed + 1);
}

// Drops kinds that nothing could ever house: new-housing clients with no free apartment
// of their wish, waiting clients whose wish nobody still in the running hands over. One
// dropped kind can take the last supply of another, so it repeats until nothing changes.
std::vector<Kind> houseable(std::vector<Kind> kinds, const std::vector<int>& freeCount, std::size_t types) {
    // If nobody hands over type 1, a waiting kind wishing 1 and handing over 2 goes in the first
    // pass; those waiting for 2 may then lose their supply in the second. Each repeat follows a
    // drop, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<int> supply(types, 0);
        for (const Kind& k : kinds) {
            if (k.handed != NoType) {
                supply[static_cast<std::size_t>(k.handed)] += static_cast<int>(k.members.size());
            }
        }
        std::vector<Kind> kept;
        for (Kind& k : kinds) {
            const auto wish = static_cast<std::size_t>(k.wish);
            // a kind that hands over what it wants needs a second giver of that type
            const int own = k.handed == k.wish ? 1 : 0;
            // With wish and handed equal, a lone client gives 1 - 1 = 0 and is dropped, while two
            // clients give 2 - 1 = 1 and stay, as they can exchange.
            const bool fed = k.newHousing ? freeCount[wish] > 0 : supply[wish] - own > 0;
            if (fed) {
                kept.push_back(std::move(k));
            } else {
                changed = true;
            }
        }
        kinds = std::move(kept);
    }
    return kinds;
}

// Types joined by the kinds that receive one and hand over the other.
class TypeGroups {
public:
    explicit TypeGroups(std::size_t types) : m_parent(types) { std::iota(m_parent.begin(), m_parent.end(), 0); }
    std::size_t of(std::size_t type) {
        while (m_parent[type] != type) {
            // Pointing each visited type at its grandparent shortens the path for later lookups;
            // the group's root does not change.
            m_parent[type] = m_parent[m_parent[type]];
            type = m_parent[type];
        }
        return type;
    }
    void join(std::size_t a, std::size_t b) { m_parent[of(a)] = of(b); }

private:
    std::vector<std::size_t> m_parent;
};

// The index holds positions in k.kinds, so it must be built after the last change to that list.
void indexWaiting(ChainKinds& k) {
    k.waitingByWish.assign(k.types.size(), {});
    for (std::size_t i = 0; i < k.kinds.size(); ++i) {
        if (!k.kinds[i].newHousing) {
            k.waitingByWish[static_cast<std::size_t>(k.kinds[i].wish)].push_back(static_cast<int>(i));
        }
    }
}

} // namespace

std::vector<ChainKinds> ChainKinds::apart() const {
    TypeGroups groups(types.size());
    for (const Kind& k : kinds) {
        if (k.handed != NoType) {
            groups.join(static_cast<std::size_t>(k.wish), static_cast<std::size_t>(k.handed));
        }
    }
    // Parts are numbered as their first kind is met. Kinds 0 to 1, 1 to 2 and 3 to nothing give
    // two parts: the first two share type 1, the third stands alone.
    std::vector<ChainKinds> parts;
    std::vector<int> partOf(types.size(), -1);
    for (const Kind& k : kinds) {
        int& part = partOf[groups.of(static_cast<std::size_t>(k.wish))];
        if (part < 0) {
            part = static_cast<int>(parts.size());
            // Each part copies the whole type list and free counts, so the type numbers in its
            // kinds stay valid.
            parts.push_back({types, freeCount, {}, {}});
        }
        parts[static_cast<std::size_t>(part)].kinds.push_back(k);
    }
    for (ChainKinds& p : parts) {
        indexWaiting(p);
    }
    return parts;
}

bool takesNewHousing(const Candidate& c) {
    // A client whose now is neither 0 nor 1 passes neither this test nor waits(), and is left out
    // of the plan.
    return c.now == 1 && c.wish.rooms >= 1 && c.wish.rooms <= 5;
}

bool waits(const Candidate& c) {
    return c.now == 0 && c.wish.complete();
}

ChainKinds ChainKinds::group(const PlanInput& input) {
    ChainKinds result;
    TypeIndex index(result.types);
    std::vector<int> freeByType;
    auto freeAt = [&](int type) -> int& {
        if (freeByType.size() <= static_cast<std::size_t>(type)) {
            freeByType.resize(static_cast<std::size_t>(type) + 1, 0);
        }
        return freeByType[static_cast<std::size_t>(type)];
    };
    for (const FreeApartments& f : input.free) {
        if (f.count > 0) {
            freeAt(index.of(f.housing)) += f.count;
        }
    }

    std::vector<std::size_t> order(input.clients.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Candidate& x = input.clients[a];
        const Candidate& y = input.clients[b];
        // Equal positions are settled by client number. Members are appended in this order, so
        // each kind lists its earliest clients first, which planByBounds relies on when it takes
        // them from the front.
        return std::tie(x.position, x.number) < std::tie(y.position, y.number);
    });
    std::unordered_map<std::uint64_t, std::size_t> kindOf;
    kindOf.reserve(order.size());
    std::vector<Kind> kinds;
    for (std::size_t i : order) {
        const Candidate& c = input.clients[i];
        const bool isNew = takesNewHousing(c);
        if (!isNew && !waits(c)) {
            // Skipped before any type is numbered, so clients who take no part add no types.
            continue;
        }
        const int wish = index.of(c.wish);
        const int handed = c.handed ? index.of(*c.handed) : NoType;
        const auto [it, added] = kindOf.emplace(kindKey(isNew, wish, handed), kinds.size());
        if (added) {
            kinds.push_back({isNew, wish, handed, {}});
        }
        kinds[it->second].members.push_back(i);
    }
    freeAt(static_cast<int>(result.types.size())); // sized for every type
    // The call above leaves one entry too many; this cuts the counts to exactly one per type, with
    // zero for types without free apartments. houseable indexes them by wish.
    freeByType.resize(result.types.size());
    result.freeCount = std::move(freeByType);
    result.kinds = houseable(std::move(kinds), result.freeCount, result.types.size());
    indexWaiting(result);
    return result;
}

} // namespace fund::chains
