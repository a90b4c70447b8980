#include "chains/RingSplit.h"

#include <random>

namespace fund::chains {
namespace {

constexpr int Impossible = 1 << 20;

// A first split taken greedily, then mended by moves that each place a ring on an edge
// still left over, taking the edges it lacks from rings already placed (which go back to
// the left-over ones) and preferring the move that leaves the fewest edges over. On the
// dense type graphs of large queues the greedy split leaves about a tenth of the edges
// and the mending closes it (99,999 clients: 7,700 of 81,000 edges, closed in about
// 100,000 moves). On sparse ones no split may exist: it gives up at once when some edge
// lies on no ring of the edges at all, else after a hundred moves per edge the greedy
// split left (a second or two at 60,000 clients, small beside the integer program).
class Split {
public:
    Split(std::size_t typeCount, std::vector<int> edges, int ringClients)
        : m_types(static_cast<int>(typeCount)), m_most(ringClients), m_all(edges), m_left(std::move(edges)),
          m_on(m_left.size()), m_shorter(m_left.size(), 0), m_longer(m_left.size(), 0),
          m_openAt(m_left.size(), -1) {
        for (std::size_t e = 0; e < m_left.size(); ++e) {
            m_leftTotal += m_left[e];
            if (m_left[e] > 0) {
                open(static_cast<int>(e));
            }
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
    int edge(int from, int to) const { return from * m_types + to; }
    int edgeOf(const TypeRing& r, int i) const { return edge(r.types[i], r.types[(i + 1) % r.size]); }

    // How many of edge i's kind the ring needs, counting its earlier edges of that kind.
    int usesUpTo(const TypeRing& r, int i) const {
        int uses = 0;
        for (int j = 0; j <= i; ++j) {
            uses += edgeOf(r, j) == edgeOf(r, i) ? 1 : 0;
        }
        return uses;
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
            const auto e = static_cast<std::size_t>(edgeOf(r, i));
            addLeft(static_cast<int>(e), -1);
            m_on[e].push_back(id);
            (r.size == 2 ? m_shorter : m_longer)[e] += 1;
        }
    }
    void drop(int id) {
        const TypeRing& r = m_rings[static_cast<std::size_t>(id)];
        m_alive[static_cast<std::size_t>(id)] = false;
        for (int i = 0; i < r.size; ++i) {
            const auto e = static_cast<std::size_t>(edgeOf(r, i));
            addLeft(static_cast<int>(e), 1);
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
            const auto e = static_cast<std::size_t>(edgeOf(r, i));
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

    bool fits(const TypeRing& r) const {
        for (int i = 0; i < r.size; ++i) {
            if (m_left[static_cast<std::size_t>(edgeOf(r, i))] < usesUpTo(r, i)) {
                return false;
            }
        }
        return true;
    }

    // Whether some ring through edge e could be made of the edges at all.
    bool anyRingPossible(int e) const {
        const int u = e / m_types;
        const int v = e % m_types;
        auto within = [&](const TypeRing& r) {
            for (int i = 0; i < r.size; ++i) {
                if (m_all[static_cast<std::size_t>(edgeOf(r, i))] < usesUpTo(r, i)) {
                    return false;
                }
            }
            return true;
        };
        if (within(TypeRing{2, {u, v, 0}})) {
            return true;
        }
        for (int x = 0; x < m_types && m_most >= 3; ++x) {
            if (within(TypeRing{3, {u, v, x}})) {
                return true;
            }
        }
        return false;
    }

    void greedy() {
        for (int u = 0; u < m_types; ++u) {
            for (int v = 0; v < m_types; ++v) {
                while (m_left[static_cast<std::size_t>(edge(u, v))] > 0 && placeFitting(u, v)) {
                }
            }
        }
        m_leftTotalAtStart = m_leftTotal;
    }
    bool placeFitting(int u, int v) {
        for (int x = 0; x < m_types && m_most >= 3; ++x) {
            if (const TypeRing r{3, {u, v, x}}; fits(r)) {
                place(r);
                return true;
            }
        }
        if (const TypeRing r{2, {u, v, 0}}; fits(r)) {
            place(r);
            return true;
        }
        return false;
    }

    bool mend(long long budget) {
        for (long long move = 0; m_leftTotal > 0; ++move) {
            if (move >= budget) {
                return false;
            }
            const int e = m_open[m_random() % m_open.size()];
            const TypeRing best = bestRingOn(e / m_types, e % m_types);
            const int by = change(best);
            // rarely a move that leaves more over, so that the search does not stall
            if (by >= Impossible || (by > 0 && m_random() % 100 != 0)) {
                continue;
            }
            placeTaking(best);
        }
        return true;
    }

    // Of the rings through edge u->v, the one that leaves the fewest over; ties at random.
    TypeRing bestRingOn(int u, int v) {
        TypeRing best{2, {u, v, 0}};
        int least = change(best);
        int ties = 1;
        for (int x = 0; x < m_types && m_most >= 3; ++x) {
            const TypeRing r{3, {u, v, x}};
            const int by = change(r);
            if (by < least) {
                best = r;
                least = by;
                ties = 1;
            } else if (by == least && m_random() % static_cast<unsigned>(++ties) == 0) {
                best = r;
            }
        }
        return best;
    }

    void placeTaking(const TypeRing& r) {
        for (int i = 0; i < r.size; ++i) {
            const int e = edgeOf(r, i);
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

    int m_types;
    int m_most;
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

std::optional<std::vector<TypeRing>> splitIntoRings(std::size_t typeCount, std::vector<int> edges,
                                                    int ringClients) {
    Split split(typeCount, std::move(edges), ringClients);
    if (!split.run()) {
        return std::nullopt;
    }
    return split.rings();
}

} // namespace fund::chains
