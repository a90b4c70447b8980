#include "chains/RingSplit.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <unordered_map>

namespace fund::chains {
namespace {

constexpr int Impossible = 1 << 20;
// Up to this many pairs of types the edges are found through a table of every pair.
constexpr std::size_t DensePairs = std::size_t{1} << 22U;

// The edges by their ends: a table of every pair of types where it is small, else a hash.
class EdgeIndex {
public:
    EdgeIndex(int typeCount, const std::vector<TypeMoves>& moves) : m_types(static_cast<std::size_t>(typeCount)) {
        const bool dense = m_types * m_types <= DensePairs;
        if (dense) {
            m_table.assign(m_types * m_types, -1);
        }
        for (std::size_t e = 0; e < moves.size(); ++e) {
            const std::uint64_t pair = key(moves[e].from, moves[e].to);
            if (dense) {
                m_table[pair] = static_cast<int>(e);
            } else {
                m_hash.emplace(pair, static_cast<int>(e));
            }
        }
    }
    // The edge from one type to another, -1 for none.
    int between(int from, int to) const {
        const std::uint64_t pair = key(from, to);
        if (!m_table.empty()) {
            return m_table[pair];
        }
        const auto found = m_hash.find(pair);
        return found == m_hash.end() ? -1 : found->second;
    }

private:
    std::uint64_t key(int from, int to) const {
        return static_cast<std::uint64_t>(from) * m_types + static_cast<std::uint64_t>(to);
    }
    std::size_t m_types;
    std::vector<int> m_table;
    std::unordered_map<std::uint64_t, int> m_hash;
};

// A first split taken greedily, then mended by moves that each place a ring on an edge
// still left over, taking the edges it lacks from rings already placed (which go back to
// the left-over ones) and preferring the move that leaves the fewest edges over. On the
// dense type graphs of large queues the greedy split leaves about a tenth of the edges
// and the mending closes it (99,999 clients: 7,700 of 81,000 moves, closed in about
// 100,000 steps). On sparse ones no split may exist: it gives up at once when some edge
// lies on no ring of the edges at all, else after a hundred steps per move the greedy
// split left (a second or two at 60,000 clients, small beside the integer program).
class Split {
public:
    Split(int typeCount, const std::vector<TypeMoves>& moves, int ringClients, const PlanStop& stop)
        : m_stop(stop), m_most(ringClients), m_index(typeCount, moves), m_out(static_cast<std::size_t>(typeCount)),
          m_on(moves.size()), m_shorter(moves.size(), 0), m_longer(moves.size(), 0), m_openAt(moves.size(), -1) {
        for (std::size_t e = 0; e < moves.size(); ++e) {
            m_from.push_back(moves[e].from);
            m_to.push_back(moves[e].to);
            m_all.push_back(moves[e].count);
            m_left.push_back(0);
            m_out[static_cast<std::size_t>(moves[e].from)].push_back(static_cast<int>(e));
            addLeft(static_cast<int>(e), moves[e].count);
        }
    }

    bool run() {
        if (m_leftTotal == 0) {
            return true;
        }
        if (m_most < 2) {
            return false;
        }
        greedy();
        for (int e : m_open) {
            if (!anyRingPossible(e)) {
                return false;
            }
        }
        return mend(100 * m_leftTotalAtStart + 1000);
    }

    std::vector<TypeRing> rings() const {
        std::vector<TypeRing> alive;
        for (std::size_t r = 0; r < m_rings.size(); ++r) {
            if (m_alive[r]) {
                alive.push_back(m_rings[r]);
            }
        }
        return alive;
    }

private:
    // How many of edge i's kind the ring needs, counting its earlier edges of that kind.
    static int usesUpTo(const TypeRing& r, int i) {
        int uses = 0;
        for (int j = 0; j <= i; ++j) {
            uses += r.edges[j] == r.edges[i] ? 1 : 0;
        }
        return uses;
    }

    // The rings through edge e: of two first, then of three by the edges leaving its end.
    template <typename Visit>
    void ringsThrough(int e, Visit&& visit) const {
        const int u = m_from[static_cast<std::size_t>(e)];
        const int v = m_to[static_cast<std::size_t>(e)];
        if (const int back = m_index.between(v, u); back >= 0) {
            visit(TypeRing{2, {u, v, 0}, {e, back, 0}});
        }
        if (m_most < 3) {
            return;
        }
        for (int next : m_out[static_cast<std::size_t>(v)]) {
            const int x = m_to[static_cast<std::size_t>(next)];
            if (const int back = m_index.between(x, u); back >= 0) {
                visit(TypeRing{3, {u, v, x}, {e, next, back}});
            }
        }
    }

    void open(int e) {
        m_openAt[static_cast<std::size_t>(e)] = static_cast<int>(m_open.size());
        m_open.push_back(e);
    }
    void close(int e) {
        const int at = m_openAt[static_cast<std::size_t>(e)];
        m_open[static_cast<std::size_t>(at)] = m_open.back();
        m_openAt[static_cast<std::size_t>(m_open.back())] = at;
        m_open.pop_back();
        m_openAt[static_cast<std::size_t>(e)] = -1;
    }
    void addLeft(int e, int by) {
        int& left = m_left[static_cast<std::size_t>(e)];
        const bool was = left > 0;
        left += by;
        m_leftTotal += by;
        if (was != (left > 0)) {
            if (left > 0) {
                open(e);
            } else {
                close(e);
            }
        }
    }

    void place(const TypeRing& r) {
        const int id = static_cast<int>(m_rings.size());
        m_rings.push_back(r);
        m_alive.push_back(true);
        for (int i = 0; i < r.size; ++i) {
            const auto e = static_cast<std::size_t>(r.edges[i]);
            addLeft(r.edges[i], -1);
            m_on[e].push_back(id);
            (r.size == 2 ? m_shorter : m_longer)[e] += 1;
        }
    }
    void drop(int id) {
        const TypeRing& r = m_rings[static_cast<std::size_t>(id)];
        m_alive[static_cast<std::size_t>(id)] = false;
        for (int i = 0; i < r.size; ++i) {
            const auto e = static_cast<std::size_t>(r.edges[i]);
            addLeft(r.edges[i], 1);
            (r.size == 2 ? m_shorter : m_longer)[e] -= 1;
        }
    }

    // A ring on edge e to drop: a random one of the shortest (it gives back the fewest edges).
    int ringToDrop(int e) {
        std::vector<int>& on = m_on[static_cast<std::size_t>(e)];
        std::size_t kept = 0;
        int chosen = -1;
        int seen = 0;
        const int size = m_shorter[static_cast<std::size_t>(e)] > 0 ? 2 : 3;
        for (int id : on) {
            if (!m_alive[static_cast<std::size_t>(id)]) {
                continue;
            }
            on[kept++] = id;
            if (m_rings[static_cast<std::size_t>(id)].size == size && m_random() % static_cast<unsigned>(++seen) == 0) {
                chosen = id;
            }
        }
        on.resize(kept);
        return chosen;
    }

    // The change in edges left over if ring r were placed, taking what it lacks from the
    // shortest rings placed; Impossible when no ring holds an edge it lacks.
    int change(const TypeRing& r) const {
        int result = -r.size;
        for (int i = 0; i < r.size; ++i) {
            const auto e = static_cast<std::size_t>(r.edges[i]);
            if (m_left[e] >= usesUpTo(r, i)) {
                continue;
            }
            if (m_shorter[e] > 0) {
                result += 2;
            } else if (m_longer[e] > 0) {
                result += 3;
            } else {
                return Impossible;
            }
        }
        return result;
    }

    bool within(const TypeRing& r, const std::vector<int>& counts) const {
        for (int i = 0; i < r.size; ++i) {
            if (counts[static_cast<std::size_t>(r.edges[i])] < usesUpTo(r, i)) {
                return false;
            }
        }
        return true;
    }

    // Whether some ring through edge e could be made of the edges at all.
    bool anyRingPossible(int e) const {
        bool possible = false;
        ringsThrough(e, [&](const TypeRing& r) { possible = possible || within(r, m_all); });
        return possible;
    }

    void greedy() {
        for (const std::vector<int>& leaving : m_out) {
            for (int e : leaving) {
                while (m_left[static_cast<std::size_t>(e)] > 0 && placeFitting(e)) {
                }
            }
        }
        m_leftTotalAtStart = m_leftTotal;
    }
    // Places the first ring through e that the edges left over hold, rings of three first.
    bool placeFitting(int e) {
        TypeRing pair;
        TypeRing chosen;
        ringsThrough(e, [&](const TypeRing& r) {
            if (chosen.size == 0 && within(r, m_left)) {
                (r.size == 2 ? pair : chosen) = r;
            }
        });
        if (chosen.size == 0) {
            chosen = pair;
        }
        if (chosen.size == 0) {
            return false;
        }
        place(chosen);
        return true;
    }

    bool mend(long long budget) {
        for (long long step = 0; m_leftTotal > 0; ++step) {
            if (step >= budget) {
                return false;
            }
            if (step % StepsBetweenStops == 0) {
                m_stop.check();
            }
            const TypeRing best = bestRingOn(m_open[m_random() % m_open.size()]);
            const int by = best.size == 0 ? Impossible : change(best);
            // rarely a step that leaves more over, so that the search does not stall
            if (by >= Impossible || (by > 0 && m_random() % 100 != 0)) {
                continue;
            }
            placeTaking(best);
        }
        return true;
    }

    // Of the rings through edge e, the one that leaves the fewest over; ties at random.
    TypeRing bestRingOn(int e) {
        TypeRing best;
        int least = Impossible;
        int ties = 0;
        ringsThrough(e, [&](const TypeRing& r) {
            const int by = change(r);
            if (by < least) {
                best = r;
                least = by;
                ties = 1;
            } else if (by == least && m_random() % static_cast<unsigned>(++ties) == 0) {
                best = r;
            }
        });
        return best;
    }

    void placeTaking(const TypeRing& r) {
        for (int i = 0; i < r.size; ++i) {
            const int e = r.edges[i];
            while (m_left[static_cast<std::size_t>(e)] < usesUpTo(r, i)) {
                const int id = ringToDrop(e);
                if (id < 0) {
                    return; // the edges given back stay over; the search goes on
                }
                drop(id);
            }
        }
        place(r);
    }

    // a step takes well under a microsecond: the stop is seen within a few milliseconds
    static constexpr long long StepsBetweenStops = 4096;
    const PlanStop& m_stop;
    int m_most;
    EdgeIndex m_index;
    std::vector<std::vector<int>> m_out; // edges leaving each type
    std::vector<int> m_from;
    std::vector<int> m_to;
    std::vector<int> m_all;
    std::vector<int> m_left;
    long long m_leftTotal = 0;
    long long m_leftTotalAtStart = 0;
    std::vector<TypeRing> m_rings;
    std::vector<bool> m_alive;
    std::vector<std::vector<int>> m_on; // rings placed on each edge, dropped ones among them
    std::vector<int> m_shorter;         // rings of two alive on each edge
    std::vector<int> m_longer;          // rings of three alive on each edge
    std::vector<int> m_open;            // edges with some left over
    std::vector<int> m_openAt;
    std::mt19937 m_random{22};
};

} // namespace

std::optional<std::vector<TypeRing>> splitIntoRings(int typeCount, const std::vector<TypeMoves>& moves,
                                                    int ringClients, const PlanStop& stop) {
    Split split(typeCount, moves, ringClients, stop);
    if (!split.run()) {
        return std::nullopt;
    }
    return split.rings();
}

} // namespace fund::chains
