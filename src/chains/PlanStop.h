#pragma once

// A planning run that the operator may stop from another thread: the planner looks at it
// between its steps, and the solver as it searches, and ends with PlanningCancelled.

#include <atomic>
#include <exception>

namespace fund::chains {

// The run was stopped on request; it gives no plan.
class PlanningCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "planning cancelled"; }
};

class PlanStop {
public:
    void request() { m_requested.store(true); }
    bool requested() const { return m_requested.load(std::memory_order_relaxed); }
    // Ends the run once a stop has been requested.
    void check() const {
        if (requested()) {
            throw PlanningCancelled();
        }
    }

    // The stop of runs nobody stops.
    static const PlanStop& never() {
        static const PlanStop none;
        return none;
    }

private:
    std::atomic<bool> m_requested{false};
};

} // namespace fund::chains
