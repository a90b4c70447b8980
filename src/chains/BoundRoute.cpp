#include "chains/BoundRoute.h"

#include "chains/ChainPlanner.h"
#include "chains/Circulation.h"
#include "chains/RingSplit.h"

#include <lemon/network_simplex.h>

#include <deque>
#include <limits>

namespace fund::chains {
namespace {

using Cost = Circulation::Cost;

// How many of each kind's clients, earliest first, the best plan without limits houses:
// the most clients, then the least sum of their positions. Each client costs their
// position less a sum above all positions together, so one more client housed outweighs
// any positions, and a kind's earlier clients cost less than its later ones. Nothing when
// the positions are too large for exact costs.
std::optional<std::vector<int>> unlimitedBest(const PlanInput& input, const ChainKinds& k) {
    Cost above = 1;
    std::size_t clients = 1;
    for (const Kind& kind : k.kinds) {
        for (std::size_t m : kind.members) {
            above += input.clients[m].position;
            ++clients;
        }
    }
    if (above > std::numeric_limits<Cost>::max() / 4 / static_cast<Cost>(clients)) {
        return std::nullopt;
    }
    Circulation circulation(k);
    std::vector<std::pair<Circulation::Graph::Arc, std::size_t>> arcs;
    for (std::size_t i = 0; i < k.kinds.size(); ++i) {
        for (std::size_t m : k.kinds[i].members) {
            arcs.emplace_back(circulation.addClients(k.kinds[i], 1, input.clients[m].position - above), i);
        }
    }
    // The network simplex: with these wide costs capacity scaling took ten times as long.
    using Flow = lemon::NetworkSimplex<Circulation::Graph, Cost, Cost>;
    Flow flow(circulation.graph);
    flow.upperMap(circulation.capacity).costMap(circulation.cost);
    if (flow.run() != Flow::OPTIMAL) {
        throw PlanningFailed("решатель не справился с задачей плана без ограничений.");
    }
    std::vector<int> taken(k.kinds.size(), 0);
    for (const auto& [arc, kind] : arcs) {
        taken[kind] += static_cast<int>(flow.flow(arc));
    }
    return taken;
}

// The housed clients over the apartment types: moves among waiting clients who hand over
// as edges from the type received to the type handed over (one per kind), waiting clients
// who hand over nothing as chain ends by their wish, and apartments handed over that
// nobody takes.
class Housed {
public:
    Housed(const ChainKinds& k, const std::vector<int>& taken)
        : m_k(k), m_types(k.types.size()), m_out(m_types), m_ends(m_types, 0), m_left(m_types, 0),
          m_endKind(m_types, -1), m_next(k.kinds.size(), 0) {
        for (std::size_t i = 0; i < k.kinds.size(); ++i) {
            const Kind& kind = k.kinds[i];
            const int n = taken[i];
            if (kind.handed != NoType) {
                m_left[static_cast<std::size_t>(kind.handed)] += n;
            }
            if (kind.newHousing || n == 0) {
                continue;
            }
            m_left[static_cast<std::size_t>(kind.wish)] -= n;
            if (kind.handed == NoType) {
                m_ends[static_cast<std::size_t>(kind.wish)] += n;
                m_endKind[static_cast<std::size_t>(kind.wish)] = static_cast<int>(i);
            } else {
                m_out[static_cast<std::size_t>(kind.wish)].push_back(static_cast<int>(m_moves.size()));
                m_moves.push_back({kind.wish, kind.handed, n});
                m_moveKind.push_back(static_cast<int>(i));
            }
        }
    }

    // A chain from new-housing client `client` of a kind handing over `handed`, as short
    // as may be: its waiting moves end where an apartment is left to the fund or with a
    // client who hands over nothing. Empty when none fits in `moves`.
    std::vector<std::size_t> chainFrom(std::size_t client, int handed, int moves) {
        if (moves < 1) {
            return {};
        }
        if (handed == NoType) {
            return {client};
        }
        std::vector<int> via(m_types, Unreached); // the move that reached each type
        std::deque<std::pair<int, int>> reached{{handed, 0}};
        via[static_cast<std::size_t>(handed)] = Start;
        while (!reached.empty()) {
            const auto [at, waiting] = reached.front();
            reached.pop_front();
            const auto t = static_cast<std::size_t>(at);
            const bool endsWithClient = m_ends[t] > 0 && waiting + 2 <= moves;
            if (m_left[t] > 0 || endsWithClient) {
                return takeChain(client, via, at, m_left[t] == 0);
            }
            if (waiting + 2 > moves) {
                continue; // one more move and the end would not fit
            }
            for (int move : m_out[t]) {
                const TypeMoves& m = m_moves[static_cast<std::size_t>(move)];
                if (m.count > 0 && via[static_cast<std::size_t>(m.to)] == Unreached) {
                    via[static_cast<std::size_t>(m.to)] = move;
                    reached.emplace_back(m.to, waiting + 1);
                }
            }
        }
        return {};
    }

    // Whether the chains took every end and every apartment left over, so that what remains
    // hands on at each type as much as it takes.
    bool onlyRingsLeft() const {
        for (std::size_t t = 0; t < m_types; ++t) {
            if (m_ends[t] != 0 || m_left[t] != 0) {
                return false;
            }
        }
        return true;
    }

    const std::vector<TypeMoves>& moves() const { return m_moves; }

    std::vector<std::size_t> ringOf(const TypeRing& r) {
        std::vector<std::size_t> clients;
        clients.reserve(static_cast<std::size_t>(r.size));
        for (int i = 0; i < r.size; ++i) {
            clients.push_back(take(m_moveKind[static_cast<std::size_t>(r.edges[i])]));
        }
        return clients;
    }

    std::size_t take(int kind) {
        const auto i = static_cast<std::size_t>(kind);
        return m_k.kinds[i].members[m_next[i]++];
    }

private:
    static constexpr int Unreached = -2;
    static constexpr int Start = -1;

    std::vector<std::size_t> takeChain(std::size_t client, const std::vector<int>& via, int end, bool endClient) {
        std::vector<int> path; // the moves back from the end
        for (int at = end; via[static_cast<std::size_t>(at)] != Start;) {
            const int move = via[static_cast<std::size_t>(at)];
            path.push_back(move);
            at = m_moves[static_cast<std::size_t>(move)].from;
        }
        std::vector<std::size_t> chain{client};
        for (auto move = path.rbegin(); move != path.rend(); ++move) {
            --m_moves[static_cast<std::size_t>(*move)].count;
            chain.push_back(take(m_moveKind[static_cast<std::size_t>(*move)]));
        }
        const auto t = static_cast<std::size_t>(end);
        if (endClient) {
            --m_ends[t];
            chain.push_back(take(m_endKind[t]));
        } else {
            --m_left[t];
        }
        return chain;
    }

    const ChainKinds& m_k;
    std::size_t m_types;
    std::vector<TypeMoves> m_moves;
    std::vector<int> m_moveKind;
    std::vector<std::vector<int>> m_out; // moves leaving each type
    std::vector<int> m_ends;
    std::vector<int> m_left;
    std::vector<int> m_endKind;
    std::vector<std::size_t> m_next;
};

// The group with only the types its kinds receive or hand over, numbered anew: the
// circulation and the split work over every pair of types.
ChainKinds ownTypes(const ChainKinds& k) {
    ChainKinds own;
    std::vector<int> renumbered(k.types.size(), NoType);
    auto number = [&](int type) {
        if (type == NoType) {
            return NoType;
        }
        int& n = renumbered[static_cast<std::size_t>(type)];
        if (n == NoType) {
            n = static_cast<int>(own.types.size());
            own.types.push_back(k.types[static_cast<std::size_t>(type)]);
            own.freeCount.push_back(k.freeCount[static_cast<std::size_t>(type)]);
        }
        return n;
    };
    for (const Kind& kind : k.kinds) {
        own.kinds.push_back({kind.newHousing, number(kind.wish), number(kind.handed), kind.members});
    }
    return own;
}

} // namespace

std::optional<std::vector<Sequence>> planByBounds(const PlanInput& input, const ChainKinds& group,
                                                  const Limits& limits, const PlanStop& stop) {
    const ChainKinds k = ownTypes(group);
    const std::optional<std::vector<int>> taken = unlimitedBest(input, k);
    if (!taken) {
        return std::nullopt;
    }
    stop.check();
    Housed housed(k, *taken);
    std::vector<Sequence> sequences;
    for (std::size_t i = 0; i < k.kinds.size(); ++i) {
        if (!k.kinds[i].newHousing) {
            continue;
        }
        for (int n = 0; n < (*taken)[i]; ++n) {
            std::vector<std::size_t> chain = housed.chainFrom(housed.take(static_cast<int>(i)), k.kinds[i].handed,
                                                              limits.chainMoves);
            if (chain.empty()) {
                return std::nullopt;
            }
            sequences.push_back({std::move(chain), false});
        }
    }
    if (!housed.onlyRingsLeft()) {
        return std::nullopt;
    }
    stop.check();
    const auto rings =
        splitIntoRings(static_cast<int>(k.types.size()), housed.moves(), limits.ringClients, stop);
    if (!rings) {
        return std::nullopt;
    }
    for (const TypeRing& r : *rings) {
        sequences.push_back({housed.ringOf(r), true});
    }
    return sequences;
}

} // namespace fund::chains
