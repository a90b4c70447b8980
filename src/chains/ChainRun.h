#pragma once

// The run behind "Подбор цепочек": reads the queue in its order and the free new
// apartments, plans the moves within the operator's limits, and replaces the stored plan
// (file Cepochka) with it in one transaction. Works on the caller's per-thread state with
// Base, Novoe and Cepochka open.

#include "chains/ChainInput.h"
#include "chains/ChainPlan.h"
#include "chains/PlanStop.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace fund::store {
class ThreadState;
struct Base;
struct Cepochka;
} // namespace fund::store

namespace fund::chains {

// What the planning between reading the queue and writing the plan gives.
struct PlannedMoves {
    Plan plan;
    int unlimited = 0; // clients the plan without limits would house
};
// That planning on plain data only, so that it may run on another thread (one run at a time
// in the program: a second waits for its turn); ends with PlanningFailed or
// PlanningCancelled when it gives no plan.
using Planning = std::function<PlannedMoves(const PlanInput&, const Limits&)>;
PlannedMoves PlanMoves(const PlanInput& input, const Limits& limits, const PlanStop& stop = PlanStop::never());

// 0 done, 1 failed or cancelled: a message has been shown and the stored plan is as before.
// `planning` runs between the reading and the writing, both on the caller's thread; without
// it, PlanMoves there and then.
int PlanChainMoves(store::ThreadState& state, const Limits& limits, const Planning& planning);
int PlanChainMoves(store::ThreadState& state, const Limits& limits);

// What the planner reads of a client.
Candidate candidateOf(const store::Base& client, std::int64_t position);

// How a stored link stands against the client as the file holds them now.
enum class LinkState {
    Current,  // the client is as planned
    Booked,   // the chain's new apartment has been booked for them since
    Outdated, // deleted, or their state, wish or handed-over apartment changed
};
// `client`: the client's record now, or nullptr when there is none.
LinkState linkState(const store::Cepochka& link, const store::Base* client);

// The stored plan's figures and how its links stand now.
struct PlanFigures {
    bool stored = false; // a plan has been made
    int housed = 0;
    int chains = 0; // chains from a new apartment
    int rings = 0;
    int newApartments = 0;
    int leftToFund = 0;
    int unlimited = 0;
    Limits limits;
    std::int32_t day = 0; // day number of the plan
    int outdated = 0;     // links whose client changed since
    int booked = 0;       // chains whose new apartment has been booked
};
// The plan's figures one by one as the saved list and the printed list give them: the
// caption, the name the printed list knows the value by (PLAN:<name>), the value (a day
// number for the date), and its display picture.
struct FigureLine {
    const char* caption;
    const char* name;
    std::int64_t value;
    const char* picture;
    bool date = false;
};
std::vector<FigureLine> figureLines(const PlanFigures& figures);

// Reads the whole plan and each planned client; the caller's Base and Cepochka buffers
// are kept. Needs Cepochka and Base open; false when reading failed.
bool readPlanFigures(store::ThreadState& state, PlanFigures& figures);
// How the link in the Cepochka buffer stands now (reads the client into the Base buffer).
LinkState currentLinkState(store::ThreadState& state);

} // namespace fund::chains
