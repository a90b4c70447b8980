/*
 * Tests the chain planner against answers obtained in other ways. Hand-made cases have a known
 * best plan, small random queues are compared with an exhaustive search, and larger dense queues
 * are planned by both routes, whose results must agree. Plans are also passed to checkPlan, which
 * returns an empty string when it finds nothing wrong, so the figures are compared on plans that
 * keep the rules. The last test covers stopping a run before and during the planning.
 */
#include "BruteForce.h"
#include "PlanChecker.h"
#include "chains/ChainPlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <thread>

namespace fund::chains {
namespace {

using testing::checkPlan;

// The defaults matter to the cases: flat(2) as one client's wish and flat(2) as another's handed
// apartment are the same kind, so the two match.
Housing flat(int rooms, int floor = 1, const char* district = "Центр") {
    return {static_cast<std::uint8_t>(rooms), static_cast<std::uint8_t>(floor), district};
}

// A client numbered and queued as `number`, waiting (now 0) or wanting new housing (now 1).
Candidate client(int number, int now, Housing wish, std::optional<Housing> handed = std::nullopt) {
    // The number doubles as the queue position, so in the cases a smaller number stands earlier in
    // the queue.
    return {number, number, static_cast<std::uint8_t>(now), std::move(wish), std::move(handed)};
}

// Keeps the order of chains and links, so a comparison also pins where a ring starts: RingOfThree
// must come out as 1, 3, 2 and not as 3, 2, 1.
std::vector<std::vector<std::int64_t>> clientsOf(const Plan& plan) {
    std::vector<std::vector<std::int64_t>> chains;
    for (const Chain& c : plan.chains) {
        chains.emplace_back();
        for (const Link& l : c.links) {
            chains.back().push_back(l.client);
        }
    }
    return chains;
}

struct Case {
    const char* name;
    PlanInput input;
    Limits limits;
    std::vector<std::vector<std::int64_t>> chains; // clients of each chain and ring, in order
    // Apartments handed over by housed clients that no other client takes, as the one in "Север"
    // that client 2 gives up in ApartmentNobodyWantsEndsTheChain.
    int leftToFund;
    // Clients housed when the limits are ignored; RingOfFourRefusedUnderThree expects 4 here
    // although its plan is empty.
    int unlimited;
};

// Empty limits mean the defaults of Limits. A ring is listed in the direction the apartments pass:
// in RingOfThree client 1 gives 1 room to client 3, who gives 3 rooms to client 2, who gives 2
// rooms to client 1. In EqualCountsDecidedByQueuePositions both chains house two clients, but
// positions 2 + 6 = 8 beat 4 + 5 = 9. In NewApartmentsOnlyForNewHousingClients clients 1 and 2
// stand earlier, yet the apartment goes to client 3, the first with now 1.
const Case cases[] = {
    {"RingOfThree",
     {{client(1, 0, flat(2), flat(1)), client(2, 0, flat(3), flat(2)), client(3, 0, flat(1), flat(3))}, {}},
     {},
     {{1, 3, 2}},
     0,
     3},
    {"ChainOfFourFromOneNewApartment",
     {{client(1, 1, flat(3, 5), flat(1)), client(2, 0, flat(1), flat(2)), client(3, 0, flat(2), flat(4)),
       client(4, 0, flat(4))},
      {{0, flat(3, 5), 1}}},
     {},
     {{1, 2, 3, 4}},
     0,
     4},
    {"LongerOfTwoCompetingChainsWins",
     {{client(1, 1, flat(3, 5), flat(1)), client(2, 0, flat(1)), client(3, 1, flat(3, 5), flat(2)),
       client(4, 0, flat(2), flat(4)), client(5, 0, flat(4))},
      {{0, flat(3, 5), 1}}},
     {},
     {{3, 4, 5}},
     0,
     3},
    {"EqualCountsDecidedByQueuePositions",
     {{client(4, 1, flat(3, 5), flat(1)), client(5, 0, flat(1)), client(2, 1, flat(3, 5), flat(2)),
       client(6, 0, flat(2))},
      {{0, flat(3, 5), 1}}},
     {},
     {{2, 6}},
     0,
     2},
    {"OwnApartmentAloneHousesNobody", {{client(1, 0, flat(2), flat(2))}, {}}, {}, {}, 0, 0},
    {"OwnApartmentTwiceSwaps",
     {{client(1, 0, flat(2), flat(2)), client(2, 0, flat(2), flat(2))}, {}},
     {},
     {{1, 2}},
     0,
     2},
    {"OwnApartmentOnTheWayOfAChain",
     {{client(1, 1, flat(3, 5), flat(2)), client(2, 0, flat(2), flat(2)), client(3, 0, flat(2))},
      {{0, flat(3, 5), 1}}},
     {},
     {{1, 2, 3}},
     0,
     3},
    {"RingOfFourRefusedUnderThree",
     {{client(1, 0, flat(2), flat(1)), client(2, 0, flat(3), flat(2)), client(3, 0, flat(4), flat(3)),
       client(4, 0, flat(1), flat(4))},
      {}},
     {},
     {},
     0,
     4},
    {"RingOfFourUnderFour",
     {{client(1, 0, flat(2), flat(1)), client(2, 0, flat(3), flat(2)), client(3, 0, flat(4), flat(3)),
       client(4, 0, flat(1), flat(4))},
      {}},
     {4, 4},
     {{1, 4, 3, 2}},
     0,
     4},
    {"ApartmentNobodyWantsEndsTheChain",
     {{client(1, 1, flat(3, 5), flat(1)), client(2, 0, flat(1), flat(5, 9, "Север"))}, {{0, flat(3, 5), 1}}},
     {},
     {{1, 2}},
     1,
     2},
    {"NewApartmentsOnlyForNewHousingClients",
     {{client(1, 0, flat(3, 5)), client(2, 2, flat(3, 5)), client(3, 1, flat(3, 5)), client(4, 1, flat(3, 5))},
      {{0, flat(3, 5), 1}}},
     {},
     {{3}},
     0,
     1},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PlannerCase : public ::testing::TestWithParam<Case> {};

TEST_P(PlannerCase, HousesTheKnownBest) {
    const Case& c = GetParam();
    const Plan plan = PlanChains(c.input, c.limits);
    EXPECT_EQ(checkPlan(c.input, c.limits, plan), "");
    EXPECT_EQ(clientsOf(plan), c.chains);
    EXPECT_EQ(plan.leftToFund, c.leftToFund);
    EXPECT_EQ(UnlimitedHoused(c.input), c.unlimited);
}

// The case name becomes part of the test name, so it must be unique and made of ASCII letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Chains, PlannerCase, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChainPlanner, LinksNameGiverReceiverAndBuilding) {
    // Record 0 has the wrong room count and record 1 has none free, which leaves record 2. A zero
    // in `from` or `to` means no client on that side: client 2 hands over nothing, so the last
    // link has `to` 0.
    const PlanInput input{{client(1, 1, flat(3, 5), flat(1)), client(2, 0, flat(1))},
                          {{0, flat(2, 5), 4}, {1, flat(3, 5), 0}, {2, flat(3, 5), 2}}};
    const Plan plan = PlanChains(input, {});
    ASSERT_EQ(checkPlan(input, {}, plan), "");
    ASSERT_EQ(plan.chains.size(), 1u);
    const std::vector<Link>& links = plan.chains[0].links;
    EXPECT_EQ(links[0].building, 2u); // the first record with one free
    EXPECT_EQ(links[0].to, 2);
    EXPECT_EQ(links[1].from, 1);
    EXPECT_EQ(links[1].to, 0);
    EXPECT_EQ(plan.newApartments, 1);
}

// Small random queues, so that kinds, rings and chains collide often.
PlanInput randomInput(std::mt19937& random) {
    // Returns 0 to n - 1, so n must be at least 1. The standard leaves the algorithm of the
    // distribution open, so another library may draw other queues from the same seed.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const char* districts[] = {"А", "Б", ""};
    auto housing = [&] { return flat(1 + pick(2), 1 + pick(2), districts[pick(8) == 0 ? 2 : pick(2)]); };
    PlanInput input;
    const int n = 1 + pick(12);
    std::vector<int> positions(static_cast<std::size_t>(n));
    std::iota(positions.begin(), positions.end(), 1);
    std::shuffle(positions.begin(), positions.end(), random);
    for (int i = 0; i < n; ++i) {
        Candidate c;
        c.number = 100 + i;
        // Shuffled and tripled, the positions stay distinct but follow neither the client numbers
        // nor the order in the input, so a planner mixing these up would be noticed.
        c.position = positions[static_cast<std::size_t>(i)] * 3;
        // Weights the draw: half of the clients wait, a third want new housing, and a sixth have
        // 2, which gives no right to a new apartment.
        const int now[] = {0, 0, 0, 1, 1, 2};
        c.now = static_cast<std::uint8_t>(now[pick(6)]);
        c.wish = housing();
        if (pick(10) < 7) {
            c.handed = housing();
        }
        input.clients.push_back(c);
    }
    // Up to three buildings, numbered downwards, so a record's number differs from its index in
    // the list; pick(3) may leave one with nothing free.
    for (int b = pick(4); b > 0; --b) {
        input.free.push_back({static_cast<std::size_t>(b), housing(), pick(3)});
    }
    return input;
}

TEST(ChainPlanner, MatchesEveryPlanTriedOnSmallQueues) {
    std::mt19937 random(22);
    // Used in turn, one per round. {0, 3} rules out rings, {3, 0} rules out chains, and {12, 12}
    // limits nothing, because randomInput makes at most 12 clients.
    const Limits limits[] = {{3, 4}, {2, 2}, {0, 3}, {4, 1}, {3, 0}, {12, 12}};
    // These add up groups, not rounds, since one plan may settle some groups by the bounds and
    // others by the program.
    int byBounds = 0;
    int byProgram = 0;
    for (int round = 0; round < 400; ++round) {
        const PlanInput input = randomInput(random);
        const Limits& l = limits[static_cast<std::size_t>(round) % std::size(limits)];
        const Plan plan = PlanChains(input, l);
        byBounds += plan.groupsByBounds;
        byProgram += plan.groupsByProgram;
        ASSERT_EQ(checkPlan(input, l, plan), "") << "round " << round;
        const testing::BestFigures best = testing::bruteForceBest(input, l);
        // Compares the figures rather than the clients, since different plans can be equally good.
        ASSERT_EQ(plan.housed, best.housed) << "round " << round;
        ASSERT_EQ(plan.positionSum, best.positionSum) << "round " << round;
        // Without effective limits the unlimited count must be reached exactly; under tighter ones
        // it is just an upper bound. A larger queue in randomInput would need larger numbers here
        // and in `limits`.
        if (l.ringClients >= 12 && l.chainMoves >= 12) {
            ASSERT_EQ(UnlimitedHoused(input), best.housed) << "round " << round;
        }
        ASSERT_GE(UnlimitedHoused(input), plan.housed) << "round " << round;
    }
    // both routes were checked against the search
    EXPECT_GT(byBounds, 30);
    EXPECT_GT(byProgram, 10);
}

TEST(ChainPlanner, SameInputSamePlan) {
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        PlanInput input = randomInput(random);
        const Plan first = PlanChains(input, {});
        std::reverse(input.clients.begin(), input.clients.end()); // the order read does not matter
        const Plan second = PlanChains(input, {});
        ASSERT_EQ(clientsOf(first), clientsOf(second)) << "round " << round;
    }
}

// A queue of `n` clients over few apartment types, so that each kind has many clients, as
// in a large queue, and the bounds of the plan without limits are reached.
PlanInput denseInput(int n, unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](int k) { return std::uniform_int_distribution<int>(0, k - 1)(random); };
    const char* districts[] = {"А", "Б", "В"};
    // Two room counts, two floors and three districts make 12 kinds, so 300 clients give about 25
    // wishes for each.
    auto housing = [&] { return flat(1 + pick(2), 1 + pick(2), districts[pick(3)]); };
    PlanInput input;
    std::vector<int> positions(static_cast<std::size_t>(n));
    std::iota(positions.begin(), positions.end(), 1);
    std::shuffle(positions.begin(), positions.end(), random);
    for (int i = 0; i < n; ++i) {
        const bool isNew = pick(10) == 0;
        input.clients.push_back(client(1 + i, isNew ? 1 : 0, housing()));
        // Replaces the position client() took from the number, so that queue order and numbering
        // are unrelated.
        input.clients.back().position = positions[static_cast<std::size_t>(i)];
        if (pick(10) != 0) {
            input.clients.back().handed = housing();
        }
    }
    for (int b = 0; b < 6; ++b) {
        input.free.push_back({static_cast<std::size_t>(b), housing(), pick(4)});
    }
    return input;
}

// Sorted, so that two plans housing the same clients through differently split chains compare
// equal.
std::vector<std::int64_t> housedOf(const Plan& plan) {
    std::vector<std::int64_t> housed;
    for (const Chain& c : plan.chains) {
        for (const Link& l : c.links) {
            housed.push_back(l.client);
        }
    }
    std::sort(housed.begin(), housed.end());
    return housed;
}

// Where the bounds are reached both routes house the same clients; who passes an apartment
// to whom may differ between equally good splits.
TEST(ChainPlanner, BoundsAndProgramHouseTheSameClients) {
    struct Run {
        int clients;
        unsigned seed;
        Limits limits;
    };
    // the program takes seconds beyond a thousand clients even over so few types
    const Run runs[] = {{300, 1, {3, 4}}, {300, 2, {3, 4}}, {500, 7, {3, 4}}, {800, 4, {3, 3}}};
    for (const Run& run : runs) {
        const PlanInput input = denseInput(run.clients, run.seed);
        const Plan bounds = PlanChains(input, run.limits, Route::Bounds);
        const Plan program = PlanChains(input, run.limits, Route::Program);
        ASSERT_EQ(checkPlan(input, run.limits, bounds), "") << "seed " << run.seed;
        // Shows that the bounds settled the whole queue; had the program stepped in for a group,
        // the comparisons below would partly set the program against itself.
        EXPECT_EQ(bounds.groupsByProgram, 0) << "seed " << run.seed;
        EXPECT_EQ(bounds.housed, program.housed) << "seed " << run.seed;
        EXPECT_EQ(bounds.positionSum, program.positionSum) << "seed " << run.seed;
        EXPECT_EQ(housedOf(bounds), housedOf(program)) << "seed " << run.seed;
    }
}

// A stop ends each route and the unlimited count with no plan, whether it was requested
// before they start or, from another thread, while the integer program searches.
TEST(ChainPlanner, ARequestedStopEndsThePlanningWithoutAPlan) {
    const PlanInput small = denseInput(300, 1);
    // One stop serves all three calls, as a request stays in force after a run has ended on it.
    PlanStop before;
    before.request();
    EXPECT_THROW(PlanChains(small, {}, Route::Bounds, before), PlanningCancelled);
    EXPECT_THROW(PlanChains(small, {}, Route::Program, before), PlanningCancelled);
    EXPECT_THROW(UnlimitedHoused(small, before), PlanningCancelled);

    // uncancelled the program takes seconds on this queue (2,000 clients: about 3 s)
    const PlanInput large = denseInput(3000, 3);
    PlanStop during;
    std::thread stopper([&during] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        during.request();
    });
    EXPECT_THROW(PlanChains(large, {}, Route::Program, during), PlanningCancelled);
    // The stopper holds `during` by reference and a joinable std::thread must not be destroyed, so
    // the check above is an EXPECT, which lets the test go on to this join.
    stopper.join();
}

} // namespace
} // namespace fund::chains
