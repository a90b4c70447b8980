/*
 * Times two callables against each other and reduces the rounds to medians. pairedRuns passes each
 * side through timed, which reads the wall and thread clocks around the call, and collects one
 * sample a round for median to reduce. describe prints the result, turning seconds into
 * milliseconds. Nothing is kept between calls.
 */
#include "PairedRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace fund::bench {

namespace {

// Counts the calling thread only: work done by other threads or a server process shows in wall
// time alone.
double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

Timing timed(const std::function<void()>& run) {
    const double cpu = threadCpu();
    const auto start = std::chrono::steady_clock::now();
    run();
    Timing t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = threadCpu() - cpu;
    return t;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    // An even count averages the middle two: 1, 2, 4, 10 gives 3.
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

PairedFigures pairedRuns(int rounds, const std::function<void()>& ours, const std::function<void()>& raw,
                         const std::function<void(bool ours)>& prepare) {
    std::vector<double> oursWall, oursCpu, rawWall, rawCpu, wallRatio, cpuRatio;
    const auto run = [&](bool isOurs) {
        // The default prepare is empty, and calling an empty std::function throws.
        if (prepare) {
            prepare(isOurs);
        }
        return timed(isOurs ? ours : raw);
    };
    for (int round = 0; round < rounds; ++round) {
        Timing o;
        Timing r;
        if (round % 2 == 0) {
            o = run(true);
            r = run(false);
        } else {
            r = run(false);
            o = run(true);
        }
        oursWall.push_back(o.wall);
        oursCpu.push_back(o.cpu);
        rawWall.push_back(r.wall);
        rawCpu.push_back(r.cpu);
        // Divided within the round, so the median ratio can differ from the ratio of medians: ours
        // 2, 4, 9 against raw 1, 4, 3 gives 2, not 4/3.
        wallRatio.push_back(o.wall / r.wall);
        cpuRatio.push_back(o.cpu / r.cpu);
    }
    PairedFigures f;
    f.ours = {median(oursWall), median(oursCpu)};
    f.raw = {median(rawWall), median(rawCpu)};
    f.ratio = {median(wallRatio), median(cpuRatio)};
    f.rounds = rounds;
    return f;
}

std::string describe(const PairedFigures& f) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "ours %.1f ms (cpu %.1f), raw %.1f ms (cpu %.1f), ours/raw %.2f (cpu %.2f), %d rounds",
                  f.ours.wall * 1e3, f.ours.cpu * 1e3, f.raw.wall * 1e3, f.raw.cpu * 1e3, f.ratio.wall,
                  f.ratio.cpu, f.rounds);
    return text;
}

} // namespace fund::bench
