#pragma once

// Ours against its yardstick on a shared, busy machine: the two run in turns, each round
// timed by the clock and by the processor time of the thread, and the figures are the
// medians of the rounds' ratios. A neighbour's burst then spoils one round, not the
// figure, and the processor time shows what the clock's wait for the machine hides.

#include <functional>
#include <string>
#include <vector>

namespace fund::bench {

struct Timing {
    double wall = 0; // seconds
    double cpu = 0;  // seconds of this thread's processor time
};

Timing timed(const std::function<void()>& run);

struct PairedFigures {
    Timing ours; // medians of the rounds
    Timing raw;
    Timing ratio; // median of ours/raw over the rounds
    int rounds = 0;
};

// `rounds` of both, the order switching each round so that neither always runs warm;
// `prepare`, untimed, before each run (true before ours), e.g. fresh files for a run that writes.
PairedFigures pairedRuns(int rounds, const std::function<void()>& ours, const std::function<void()>& raw,
                         const std::function<void(bool ours)>& prepare = {});

double median(std::vector<double> values);

// "ours 612.3 ms (cpu 598.0), raw 530.1 ms (cpu 431.9), ours/raw 1.15 (cpu 1.38), 7 rounds"
std::string describe(const PairedFigures& figures);

} // namespace fund::bench
