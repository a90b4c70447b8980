#include "chains/ChainProgram.h"

#include "chains/ChainPlanner.h"

#include <coin/CbcEventHandler.hpp>
#include <coin/CbcModel.hpp>
#include <coin/ClpEventHandler.hpp>
#include <coin/CbcSolver.hpp>
#include <coin/ClpSolve.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace fund::chains {
namespace {

// Closed walks of at most `most` waiting kinds that hand over, each once up to rotation:
// kind i+1 wants what kind i hands over, the first what the last hands over. A ring of one
// would be a client moving into their own apartment.
std::vector<ChainProgram::Ring> enumerateRings(const ChainKinds& k, int most) {
    std::vector<ChainProgram::Ring> rings;
    if (most < 2) {
        return rings;
    }
    std::vector<int> walk;
    std::vector<int> used(k.kinds.size(), 0);
    auto canonical = [&walk] {
        // the walk starts at its smallest kind; with that kind repeated, the least rotation
        for (std::size_t r = 1; r < walk.size(); ++r) {
            if (walk[r] != walk[0]) {
                continue;
            }
            for (std::size_t i = 0; i < walk.size(); ++i) {
                const int a = walk[i];
                const int b = walk[(i + r) % walk.size()];
                if (a != b) {
                    if (b < a) {
                        return false;
                    }
                    break;
                }
            }
        }
        return true;
    };
    std::function<void()> extend = [&] {
        const Kind& last = k.kinds[static_cast<std::size_t>(walk.back())];
        const Kind& first = k.kinds[static_cast<std::size_t>(walk.front())];
        if (walk.size() >= 2 && last.handed == first.wish && canonical()) {
            rings.push_back({walk});
        }
        if (static_cast<int>(walk.size()) == most) {
            return;
        }
        for (int next : k.waitingByWish[static_cast<std::size_t>(last.handed)]) {
            const Kind& n = k.kinds[static_cast<std::size_t>(next)];
            const auto index = static_cast<std::size_t>(next);
            if (next < walk.front() || n.handed == NoType ||
                used[index] >= static_cast<int>(n.members.size())) {
                continue;
            }
            ++used[index];
            walk.push_back(next);
            extend();
            walk.pop_back();
            --used[index];
        }
    };
    for (std::size_t s = 0; s < k.kinds.size(); ++s) {
        const Kind& start = k.kinds[s];
        if (start.newHousing || start.handed == NoType) {
            continue;
        }
        walk.assign(1, static_cast<int>(s));
        used[s] = 1;
        extend();
        used[s] = 0;
    }
    return rings;
}

// Chain steps by position: the first move takes a new apartment; a kind can stand at
// position p+1 only when some kind at p hands over what it wants.
std::vector<ChainProgram::Step> enumerateSteps(const ChainKinds& k, int moves) {
    std::vector<ChainProgram::Step> steps;
    std::vector<bool> produced(k.types.size(), false);
    for (std::size_t i = 0; i < k.kinds.size() && moves >= 1; ++i) {
        if (k.kinds[i].newHousing) {
            steps.push_back({static_cast<int>(i), 1});
        }
    }
    for (int p = 2; p <= moves; ++p) {
        std::fill(produced.begin(), produced.end(), false);
        for (const ChainProgram::Step& s : steps) {
            const Kind& kind = k.kinds[static_cast<std::size_t>(s.kind)];
            if (s.position == p - 1 && kind.handed != NoType) {
                produced[static_cast<std::size_t>(kind.handed)] = true;
            }
        }
        const std::size_t before = steps.size();
        for (std::size_t t = 0; t < k.types.size(); ++t) {
            if (produced[t]) {
                for (int kind : k.waitingByWish[t]) {
                    steps.push_back({kind, p});
                }
            }
        }
        if (steps.size() == before) {
            break;
        }
    }
    return steps;
}

struct Triplets {
    std::vector<int> rows;
    std::vector<int> columns;
    std::vector<double> values;
    void add(int row, std::size_t column, double value) {
        rows.push_back(row);
        columns.push_back(static_cast<int>(column));
        values.push_back(value);
    }
};

struct Bounds {
    std::vector<double> low;
    std::vector<double> high;
    int add(double lo, double hi) {
        low.push_back(lo);
        high.push_back(hi);
        return static_cast<int>(low.size()) - 1;
    }
};

// The simplex and barrier iterations of Clp end once a stop is requested (each copy of the
// solver the search makes clones the handler and so sees the same stop).
class ClpStop final : public ClpEventHandler {
public:
    explicit ClpStop(const PlanStop& stop) : m_stop(&stop) {}
    int event(Event whichEvent) override { return m_stop->requested() ? 0 : ClpEventHandler::event(whichEvent); }
    ClpEventHandler* clone() const override { return new ClpStop(*this); }

private:
    const PlanStop* m_stop;
};

// The branch and bound ends after the node where a stop is requested.
class CbcStop final : public CbcEventHandler {
public:
    explicit CbcStop(const PlanStop& stop) : m_stop(&stop) {}
    CbcAction event(CbcEvent whichEvent) override {
        return m_stop->requested() ? stop : CbcEventHandler::event(whichEvent);
    }
    CbcEventHandler* clone() const override { return new CbcStop(*this); }

private:
    const PlanStop* m_stop;
};

// Solves to a proven optimum by CBC's branch and bound, on one thread so that the same
// problem always gives the same plan. Its cuts and primal heuristics stay off: on these
// programs the feasibility pump alone took half the time and the cuts moved the bound
// hardly at all, while the search proves the optimum in a few dozen nodes without them.
// The first relaxation is solved by the barrier method: the simplex method needs several
// pivots per row on these highly degenerate programs (twice the time at 10,000 clients);
// the search then goes on from the simplex basis the crossover leaves.
// Empty when the problem has no integer solution.
std::vector<double> optimum(const OsiClpSolverInterface& problem, const PlanStop& stop) {
    CbcModel model(problem);
    const CbcStop handler(stop);
    model.passInEventHandler(&handler);
    CbcSolverUsefulData data;
    CbcMain0(model, data);
    const char* arguments[] = {"chains",     "-log",      "0",      "-threads", "0",     "-heuristicsOnOff",
                               "off",        "-cutsOnOff", "off",   "-barrier", "-solve", "-quit"};
    CbcMain1(
        static_cast<int>(std::size(arguments)), arguments, model, [](CbcModel*, int) { return 0; }, data);
    stop.check();
    if (model.isProvenInfeasible()) {
        return {};
    }
    if (!model.isProvenOptimal() || model.bestSolution() == nullptr) {
        throw PlanningFailed("решатель не смог доказать, что найденный план лучший.");
    }
    return {model.bestSolution(), model.bestSolution() + problem.getNumCols()};
}

int whole(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

std::size_t ChainProgram::columns() const {
    return rings.size() + steps.size();
}

ChainProgram ChainProgram::build(const ChainKinds& kinds, const Limits& limits) {
    ChainProgram program;
    program.rings = enumerateRings(kinds, limits.ringClients);
    program.steps = enumerateSteps(kinds, limits.chainMoves);
    return program;
}

ChainProgram::Solution ChainProgram::solve(const PlanInput& input, const ChainKinds& k, const PlanStop& stop) const {
    const std::size_t kindCount = k.kinds.size();
    Triplets matrix;
    Bounds rowsOf;
    // each kind: its uses in rings and steps equal its clients taken
    for (std::size_t i = 0; i < kindCount; ++i) {
        rowsOf.add(0, 0);
    }
    // free new apartments per type
    std::vector<int> supplyRow(k.types.size(), -1);
    // a step at p+1 takes what a step at p hands over: per (type, p), handed - taken >= 0
    const int moves = steps.empty() ? 0 : steps.back().position;
    std::vector<int> passRow(k.types.size() * static_cast<std::size_t>(std::max(moves, 1)), -1);
    auto pass = [&](int type, int position) -> int& {
        return passRow[static_cast<std::size_t>(type) * static_cast<std::size_t>(moves) +
                       static_cast<std::size_t>(position - 1)];
    };
    for (const Step& s : steps) {
        const Kind& kind = k.kinds[static_cast<std::size_t>(s.kind)];
        if (s.position >= 2 && pass(kind.wish, s.position - 1) < 0) {
            pass(kind.wish, s.position - 1) = rowsOf.add(0, COIN_DBL_MAX);
        }
        if (s.position == 1 && supplyRow[static_cast<std::size_t>(kind.wish)] < 0) {
            supplyRow[static_cast<std::size_t>(kind.wish)] =
                rowsOf.add(-COIN_DBL_MAX, k.freeCount[static_cast<std::size_t>(kind.wish)]);
        }
    }

    Bounds columnsOf;
    std::size_t column = 0;
    for (const Ring& r : rings) {
        for (int kind : r.kinds) {
            matrix.add(kind, column, 1);
        }
        columnsOf.add(0, COIN_DBL_MAX);
        ++column;
    }
    for (const Step& s : steps) {
        const Kind& kind = k.kinds[static_cast<std::size_t>(s.kind)];
        matrix.add(s.kind, column, 1);
        if (s.position == 1) {
            matrix.add(supplyRow[static_cast<std::size_t>(kind.wish)], column, 1);
        } else {
            matrix.add(pass(kind.wish, s.position - 1), column, -1);
        }
        if (kind.handed != NoType && s.position < moves && pass(kind.handed, s.position) >= 0) {
            matrix.add(pass(kind.handed, s.position), column, 1);
        }
        columnsOf.add(0, static_cast<double>(kind.members.size()));
        ++column;
    }
    const std::size_t firstClient = column;
    std::vector<double> housed;
    std::vector<double> position;
    for (std::size_t i = 0; i < kindCount; ++i) {
        for (std::size_t m : k.kinds[i].members) {
            matrix.add(static_cast<int>(i), column, -1);
            columnsOf.add(0, 1);
            housed.push_back(1);
            position.push_back(static_cast<double>(input.clients[m].position));
            ++column;
        }
    }
    const std::size_t columnCount = column;

    CoinPackedMatrix packed(true, matrix.rows.data(), matrix.columns.data(), matrix.values.data(),
                            static_cast<CoinBigIndex>(matrix.values.size()));
    packed.setDimensions(static_cast<int>(rowsOf.low.size()), static_cast<int>(columnCount));
    std::vector<double> objective(columnCount, 0);
    OsiClpSolverInterface problem;
    problem.messageHandler()->setLogLevel(0);
    const ClpStop clpStop(stop);
    problem.getModelPtr()->passInEventHandler(&clpStop);
    problem.loadProblem(packed, columnsOf.low.data(), columnsOf.high.data(), objective.data(),
                        rowsOf.low.data(), rowsOf.high.data());
    // the clients' columns come out whole anyway: a kind's count is whole and its
    // clients cost more the later they stand
    for (std::size_t c = 0; c < firstClient; ++c) {
        problem.setInteger(static_cast<int>(c));
    }

    // the most housed first, then, keeping that number, the smallest sum of positions
    std::vector<int> clientColumns(columnCount - firstClient);
    for (std::size_t c = 0; c < clientColumns.size(); ++c) {
        clientColumns[c] = static_cast<int>(firstClient + c);
    }
    auto setObjective = [&](const std::vector<double>& perClient) {
        for (std::size_t c = 0; c < perClient.size(); ++c) {
            problem.setObjCoeff(clientColumns[c], perClient[c]);
        }
    };
    auto keep = [&](const std::vector<double>& perClient, double low, double high) {
        problem.addRow(static_cast<int>(clientColumns.size()), clientColumns.data(), perClient.data(), low,
                       high);
    };
    // The relaxation's bound on the clients housed is nearly always reached, so the smallest
    // sum of positions is sought at once among the plans that reach it: any plan found there
    // houses the most. Only when none does is the most housed found first.
    std::vector<double> best;
    if (!clientColumns.empty()) {
        problem.setObjSense(-1);
        setObjective(housed);
        OsiClpSolverInterface relaxation(problem);
        ClpSolve barrier;
        barrier.setSolveType(ClpSolve::useBarrier);
        relaxation.setSolveOptions(barrier);
        relaxation.initialSolve();
        stop.check();
        if (!relaxation.isProvenOptimal()) {
            throw PlanningFailed("решатель не справился с задачей плана.");
        }
        keep(housed, std::floor(relaxation.getObjValue() + 1e-6), COIN_DBL_MAX);
        const int bound = problem.getNumRows() - 1;
        problem.setObjSense(1);
        setObjective(position);
        best = optimum(problem, stop);
        if (best.empty()) {
            problem.setRowLower(bound, 0);
            problem.setObjSense(-1);
            setObjective(housed);
            best = optimum(problem, stop);
            double most = 0;
            for (std::size_t c = 0; c < clientColumns.size(); ++c) {
                most += best[firstClient + c];
            }
            problem.setRowLower(bound, std::round(most));
            problem.setObjSense(1);
            setObjective(position);
            best = optimum(problem, stop);
        }
    }

    Solution solution;
    solution.rings.resize(rings.size());
    solution.steps.resize(steps.size());
    for (std::size_t r = 0; r < rings.size(); ++r) {
        solution.rings[r] = whole(best[r]);
    }
    for (std::size_t s = 0; s < steps.size(); ++s) {
        solution.steps[s] = whole(best[rings.size() + s]);
    }
    return solution;
}

} // namespace fund::chains
