/*
 * Turns the counts an optimal plan is made of back into named clients and finished links. Clients
 * are grouped by kinds that share apartment types, and a group yields sequences of client indices,
 * either from the bounds route or from the integer program, whose solution says how often a ring
 * or step is used but not by whom. The sequences of all groups then meet in one list, where rings
 * are rotated, everything is sorted by queue position, and links and totals are built. Buildings
 * are assigned last, because they depend on that final order.
 */
#include "chains/ChainPlanner.h"

#include "chains/BoundRoute.h"
#include "chains/ChainKinds.h"
#include "chains/ChainProgram.h"

#include <algorithm>
#include <deque>
#include <map>

namespace fund::chains {
namespace {

// Hands out each kind's clients earliest first, as the program counted them.
class Members {
public:
    explicit Members(const ChainKinds& k) : m_kinds(k), m_next(k.kinds.size(), 0) {}
    // Advances the kind's cursor without a range check. The program's row for a kind equates its
    // uses in rings and steps with its client columns, which are capped at 1, so a solution cannot
    // ask for more clients than the kind has.
    std::size_t take(int kind) {
        return m_kinds.kinds[static_cast<std::size_t>(kind)].members[m_next[static_cast<std::size_t>(kind)]++];
    }

private:
    const ChainKinds& m_kinds;
    std::vector<std::size_t> m_next;
};

using Clients = std::vector<std::size_t>;

// Relies on the steps being listed by rising position, as the program builds them. If a kind
// handing over type 5 is used twice at position 1, chains 0 and 1 open and next[5] holds both; one
// use at position 2 of a kind wanting type 5 then extends chain 0, and chain 1 ends with one
// client.
std::vector<Clients> chainsOf(const ChainProgram& program, const ChainProgram::Solution& solution,
                               const ChainKinds& k, Members& members) {
    std::vector<Clients> chains;
    // chains whose last client stands at the previous position, by the type handed over
    std::map<int, std::deque<std::size_t>> open;
    int position = 0;
    std::map<int, std::deque<std::size_t>> next;
    for (std::size_t s = 0; s < program.steps.size(); ++s) {
        const ChainProgram::Step& step = program.steps[s];
        // Chain ends still in open at this point were not continued and are dropped, which
        // finishes those chains. Clearing next matters because a moved-from map has no guaranteed
        // content.
        if (step.position != position) {
            open = std::move(next);
            next.clear();
            position = step.position;
        }
        const Kind& kind = k.kinds[static_cast<std::size_t>(step.kind)];
        for (int n = 0; n < solution.steps[s]; ++n) {
            std::size_t chain = chains.size();
            if (step.position == 1) {
                chains.emplace_back();
            } else {
                std::deque<std::size_t>& ends = open[kind.wish];
                chain = ends.front(); // the program passes on only what was handed over
                ends.pop_front();
            }
            chains[chain].push_back(members.take(step.kind));
            // A client who hands over nothing is not queued, so the chain closes with them.
            if (kind.handed != NoType) {
                next[kind.handed].push_back(chain);
            }
        }
    }
    return chains;
}

std::optional<Housing> handedOf(const Candidate& c) {
    return c.handed;
}

Chain linksOf(const PlanInput& input, const Clients& clients, bool ring) {
    Chain chain;
    chain.ring = ring;
    const std::size_t n = clients.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Candidate& c = input.clients[clients[i]];
        Link link;
        link.client = c.number;
        link.receives = c.wish;
        link.handsOver = handedOf(c);
        // Neighbours wrap around in a ring: with n = 3, client 0 receives from (0 + 3 - 1) % 3 =
        // 2. The head of a chain keeps from = 0, which marks a new apartment.
        if (i > 0 || ring) {
            link.from = input.clients[clients[(i + n - 1) % n]].number;
        }
        if (i + 1 < n || ring) {
            link.to = input.clients[clients[(i + 1) % n]].number;
        }
        chain.links.push_back(link);
    }
    return chain;
}

// A ring starts at its earliest client.
void rotateToEarliest(const PlanInput& input, Clients& ring) {
    const auto earliest = std::min_element(ring.begin(), ring.end(), [&](std::size_t a, std::size_t b) {
        return input.clients[a].position < input.clients[b].position;
    });
    std::rotate(ring.begin(), earliest, ring.end());
}

// The new apartment of each chain: the first building, in record order, with one of its
// type still free, the chains taken in queue order of their first client.
void giveBuildings(const PlanInput& input, std::vector<Chain>& chains) {
    // Runs parallel to input.free, so one index serves both, and the input's own counts stay
    // untouched.
    std::vector<int> left;
    for (const FreeApartments& f : input.free) {
        left.push_back(f.count);
    }
    for (Chain& chain : chains) {
        if (chain.ring) {
            continue;
        }
        Link& head = chain.links.front();
        for (std::size_t f = 0; f < input.free.size(); ++f) {
            if (left[f] > 0 && input.free[f].housing == head.receives) {
                --left[f];
                head.building = input.free[f].building;
                break;
            }
        }
    }
}

// The best rings and chains of one group of kinds by the integer program.
void planByProgram(const PlanInput& input, const ChainKinds& kinds, const Limits& limits,
                   std::vector<Sequence>& sequences, const PlanStop& stop) {
    const ChainProgram program = ChainProgram::build(kinds, limits);
    // With no ring and no step possible the group adds no sequences, and the solver is not
    // started.
    if (program.columns() == 0) {
        return;
    }
    stop.check();
    const ChainProgram::Solution solution = program.solve(input, kinds, stop);
    // One cursor set serves both rings and chains, so a client placed in a ring cannot be handed
    // out again to a chain.
    Members members(kinds);
    for (std::size_t r = 0; r < program.rings.size(); ++r) {
        for (int n = 0; n < solution.rings[r]; ++n) {
            Clients ring;
            for (int kind : program.rings[r].kinds) {
                ring.push_back(members.take(kind));
            }
            sequences.push_back({std::move(ring), true});
        }
    }
    for (Clients& chain : chainsOf(program, solution, kinds, members)) {
        sequences.push_back({std::move(chain), false});
    }
}

// The best rings and chains of one group, its clients earliest first, by the route asked.
void planGroup(const PlanInput& input, const ChainKinds& kinds, const Limits& limits, Route route,
               const PlanStop& stop, std::vector<Sequence>& sequences, Plan& plan) {
    stop.check();
    if (route != Route::Program) {
        // An empty result means the bounds were not reached; Route::Either then falls through to
        // the program, while Route::Bounds throws.
        if (auto found = planByBounds(input, kinds, limits, stop)) {
            sequences.insert(sequences.end(), std::make_move_iterator(found->begin()),
                             std::make_move_iterator(found->end()));
            ++plan.groupsByBounds;
            return;
        }
        if (route == Route::Bounds) {
            throw PlanningFailed("план в пределах ограничений не достигает границ плана без них.");
        }
    }
    stop.check();
    planByProgram(input, kinds, limits, sequences, stop);
    ++plan.groupsByProgram;
}

} // namespace

Plan PlanChains(const PlanInput& input, const Limits& limits, Route route, const PlanStop& stop) {
    Plan plan;
    std::vector<Sequence> sequences;
    for (const ChainKinds& group : ChainKinds::group(input).apart()) {
        planGroup(input, group, limits, route, stop, sequences, plan);
    }
    // Must come before the sort, which compares front clients, and rotation changes who is in
    // front. The cyclic order, and so who swaps with whom, is kept.
    for (Sequence& s : sequences) {
        if (s.ring) {
            rotateToEarliest(input, s.clients);
        }
    }
    std::sort(sequences.begin(), sequences.end(), [&](const Sequence& a, const Sequence& b) {
        return input.clients[a.clients.front()].position < input.clients[b.clients.front()].position;
    });

    for (const auto& [clients, ring] : sequences) {
        plan.chains.push_back(linksOf(input, clients, ring));
        for (std::size_t c : clients) {
            ++plan.housed;
            plan.positionSum += input.clients[c].position;
        }
        if (!ring) {
            ++plan.newApartments;
            // Inside a chain the next client takes what is handed over, so just the last client's
            // apartment can remain with the fund; a ring leaves none.
            if (input.clients[clients.back()].handed) {
                ++plan.leftToFund;
            }
        }
    }
    giveBuildings(input, plan.chains);
    return plan;
}

} // namespace fund::chains
