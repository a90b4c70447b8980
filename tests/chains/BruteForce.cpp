/*
 * Tries every way of housing a small queue and keeps the best figures, as a yardstick for a
 * planner that works otherwise. The search settles the clients one by one, recording in shared
 * arrays where each apartment comes from and which handed-over ones are taken, and undoes each
 * choice before trying the next. The limits are judged only once every client is settled. The work
 * grows exponentially with the number of clients.
 */
#include "BruteForce.h"

#include <map>
#include <vector>

namespace fund::testing {
namespace {

using chains::Candidate;

constexpr int NotHoused = -1;
constexpr int NewApartment = -2;

class Search {
public:
    Search(const chains::PlanInput& input, const chains::Limits& limits) : m_in(input), m_limits(limits) {
        for (const chains::FreeApartments& f : input.free) {
            // Free apartments are pooled by housing over all buildings, as which building gives
            // one does not change the figures.
            m_free[f.housing] += f.count;
        }
        m_from.assign(input.clients.size(), NotHoused);
        m_given.assign(input.clients.size(), false);
    }

    BestFigures run() {
        choose(0);
        return m_best;
    }

private:
    // Client i takes nothing, a new apartment, or another client's apartment.
    void choose(std::size_t i) {
        if (i == m_in.clients.size()) {
            score();
            return;
        }
        // m_from[i] is NotHoused on entry and is put back at the end, so this first branch is the
        // one that leaves client i without an apartment.
        choose(i + 1);
        const Candidate& c = m_in.clients[i];
        if (chains::takesNewHousing(c)) {
            auto found = m_free.find(c.wish);
            if (found != m_free.end() && found->second > 0) {
                --found->second;
                m_from[i] = NewApartment;
                choose(i + 1);
                ++found->second;
            }
        }
        if (chains::waits(c)) {
            for (std::size_t g = 0; g < m_in.clients.size(); ++g) {
                const Candidate& giver = m_in.clients[g];
                if (g == i || m_given[g] || !giver.handed || *giver.handed != c.wish) {
                    continue;
                }
                m_given[g] = true;
                m_from[i] = static_cast<int>(g);
                choose(i + 1);
                m_given[g] = false;
            }
        }
        m_from[i] = NotHoused;
    }

    // Whether every apartment given away belongs to a housed client and every ring and
    // chain keeps the limits; then the figures against the best so far.
    void score() {
        const std::size_t n = m_in.clients.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (m_given[i] && m_from[i] == NotHoused) {
                return;
            }
        }
        int housed = 0;
        std::int64_t positions = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (m_from[i] == NotHoused) {
                continue;
            }
            ++housed;
            positions += m_in.clients[i].position;
            // walk back to the chain's new apartment or around the ring
            int steps = 1;
            int at = m_from[i];
            // For a ring of two seen from client 0, at goes 1, then 0, and steps ends at 2, the
            // ring's size. No giver is NotHoused here, as the first loop has refused such plans.
            while (at != NewApartment && at != static_cast<int>(i) && steps <= static_cast<int>(n)) {
                at = m_from[static_cast<std::size_t>(at)];
                ++steps;
            }
            if (at == NewApartment) {
                // the chain's length is its client count to the last who passes on
                int length = steps;
                // In a chain A, B, C seen from B the walk back gives 2 and the one receiver after
                // B makes 3, so every member measures the same length.
                for (int next = static_cast<int>(i); m_given[static_cast<std::size_t>(next)];) {
                    next = receiverOf(next);
                    ++length;
                }
                if (length > m_limits.chainMoves) {
                    return;
                }
            } else if (steps > m_limits.ringClients) {
                return;
            }
        }
        if (housed > m_best.housed || (housed == m_best.housed && positions < m_best.positionSum)) {
            m_best = {housed, positions};
        }
    }

    // Callers must pass a giver marked in m_given; otherwise NotHoused comes back, which is no
    // index.
    int receiverOf(int giver) const {
        for (std::size_t i = 0; i < m_from.size(); ++i) {
            if (m_from[i] == giver) {
                return static_cast<int>(i);
            }
        }
        return NotHoused;
    }

    const chains::PlanInput& m_in;
    chains::Limits m_limits;
    std::map<chains::Housing, int> m_free;
    std::vector<int> m_from;
    std::vector<bool> m_given;
    BestFigures m_best;
};

} // namespace

BestFigures bruteForceBest(const chains::PlanInput& input, const chains::Limits& limits) {
    return Search(input, limits).run();
}

} // namespace fund::testing
