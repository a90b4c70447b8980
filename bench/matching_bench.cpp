// Matching speed goals, each measured against its yardstick in the same run:
//  1. each run takes at most 1.5 times the raw SQLite program doing the same work (one read
//     of the files with the fastest plan, the same hash match, only the changed columns and
//     the new records written, one transaction), which gives the same files; ours and raw
//     run in turns on fresh copies and the medians of the rounds are printed;
//  2. both runs are at least 100x faster than the step-by-step runs at the largest size
//     these finish in reasonable time;
//  3. from 10,000 to 99,999 clients (the most BAS:NUM can number) a run takes less than
//     15x longer: near-linear.

#include "MatchingData.h"
#include "OracleMatchNewHousing.h"
#include "OracleMatchPairs.h"
#include "PairedRuns.h"
#include "RawMatching.h"
#include "queue/MatchNewHousing.h"
#include "queue/MatchPairs.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using fund::store::ThreadState;
using Run = int (*)(ThreadState&);
using RawRun = int (*)(const fs::path&);
using Clock = std::chrono::steady_clock;

// One directory per run: a generated queue per size, made on first use, and the directory
// each measured run works on, a fresh copy of it.
class Files {
public:
    static Files& instance() {
        static Files files;
        return files;
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path freshCopy(int clients, const std::string& name = "work") {
        const fs::path original = m_root / std::to_string(clients);
        if (!fs::exists(original)) {
            fs::create_directories(original);
            ThreadState state(original);
            state.connection().setObserver(nullptr); // the generated queue itself is not logged
            fund::store::ProcedureFiles files(state, fund::store::Procedure::BrowseBase);
            std::mt19937 random(static_cast<unsigned>(clients));
            fund::testing::MatchingData::large(random, clients).write(state);
        }
        const fs::path work = m_root / name;
        fs::remove_all(work);
        fs::create_directories(work);
        for (const auto& entry : fs::directory_iterator(original)) {
            fs::copy_file(entry.path(), work / entry.path().filename());
        }
        return work;
    }

private:
    Files() {
        std::string pattern = (fs::temp_directory_path() / "fund-matching-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_root = pattern;
    }

    fs::path m_root;
};

// Seconds of each benchmark's fastest iteration, for the step-by-step and growth figures
// printed at the end.
std::map<std::string, double>& results() {
    static std::map<std::string, double> r;
    return r;
}

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr int largest = 99999;

// Times `run` on a fresh copy of the files of `clients` clients, its opening not counted.
using Timed = std::function<int(const fs::path&, Clock::time_point&, double&)>;

void timedRuns(benchmark::State& state, const std::string& name, const Timed& run) {
    const int clients = static_cast<int>(state.range(0));
    double best = 0;
    double bestCpu = 0;
    for (auto _ : state) {
        const fs::path dir = Files::instance().freshCopy(clients);
        Clock::time_point start;
        double cpuStart = 0;
        if (run(dir, start, cpuStart) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = processorSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        best = best == 0 ? seconds : std::min(best, seconds);
        bestCpu = bestCpu == 0 ? cpu : std::min(bestCpu, cpu);
    }
    state.counters["cpu_ms"] = bestCpu * 1e3;
    results()[name + " " + std::to_string(clients)] = best;
}

int programRun(Run run, const fs::path& dir, Clock::time_point& start, double& cpuStart) {
    ThreadState thread(dir);
    fund::store::ProcedureFiles files(thread, fund::store::Procedure::BrowseBase);
    // the client list's thread has its change log open from its first write on
    thread.changeLog().prepareWrite();
    start = Clock::now();
    cpuStart = processorSeconds();
    return run(thread);
}

// The ratios against the raw program: ours and raw in turns on fresh copies of the files,
// medians of the rounds.
std::map<std::string, fund::bench::PairedFigures>& pairedResults() {
    static std::map<std::string, fund::bench::PairedFigures> r;
    return r;
}

void againstRaw(benchmark::State& state, const std::string& name, Run run, RawRun raw) {
    const int clients = static_cast<int>(state.range(0));
    constexpr int rounds = 9;
    bool failed = false;
    // each run on a fresh copy, ours with its files open as the client list has them
    std::unique_ptr<ThreadState> thread;
    std::unique_ptr<fund::store::ProcedureFiles> files;
    fs::path rawDir;
    auto prepare = [&](bool ours) {
        files.reset();
        thread.reset();
        const fs::path dir = Files::instance().freshCopy(clients);
        if (ours) {
            thread = std::make_unique<ThreadState>(dir);
            files = std::make_unique<fund::store::ProcedureFiles>(*thread, fund::store::Procedure::BrowseBase);
            thread->changeLog().prepareWrite();
        } else {
            rawDir = dir;
        }
    };
    for (auto _ : state) {
        const fund::bench::PairedFigures f = fund::bench::pairedRuns(
            rounds, [&] { failed = run(*thread) != 0 || failed; }, [&] { failed = raw(rawDir) != 0 || failed; },
            prepare);
        state.SetIterationTime(f.ours.wall);
        state.counters["ratio"] = f.ratio.wall;
        state.counters["cpu_ratio"] = f.ratio.cpu;
        pairedResults()[name] = f;
    }
    files.reset();
    thread.reset();
    if (failed) {
        state.SkipWithError("a run failed");
    }
}

void registerAgainstRaw(const std::string& name, Run run, RawRun raw) {
    benchmark::RegisterBenchmark(("Match" + name + "/FastAgainstRaw").c_str(), againstRaw, name, run, raw)
        ->Arg(largest)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void registerRun(const std::string& name, const Timed& run, std::initializer_list<int> sizes, int iterations) {
    for (int clients : sizes) {
        benchmark::RegisterBenchmark(("Match" + name).c_str(), timedRuns, name, run)
            ->Arg(clients)
            ->Iterations(iterations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

void registerRun(const std::string& name, Run run, std::initializer_list<int> sizes, int iterations) {
    registerRun(name, [run](const fs::path& dir, Clock::time_point& start, double& cpu) { return programRun(run, dir, start, cpu); },
                sizes, iterations);
}

// The yardstick counts only if it does the same work: both runs on copies of the same files
// must leave the same contents.
bool sameResults(Run run, RawRun raw, int clients) {
    const fs::path ours = Files::instance().freshCopy(clients, "ours");
    const fs::path theirs = Files::instance().freshCopy(clients, "raw");
    ThreadState a(ours);
    fund::store::ProcedureFiles aFiles(a, fund::store::Procedure::BrowseBase);
    ThreadState b(theirs);
    fund::store::ProcedureFiles bFiles(b, fund::store::Procedure::BrowseBase);
    if (run(a) != 0 || raw(theirs) != 0) {
        return false;
    }
    const std::string difference =
        fund::testing::firstDifference(fund::testing::MatchingData::read(a), fund::testing::MatchingData::read(b));
    if (!difference.empty()) {
        std::fprintf(stderr, "the raw run differs from the program's: %s\n", difference.c_str());
    }
    return difference.empty();
}

void printFigures(const char* run) {
    auto& r = results();
    const std::string fast = std::string(run) + "/fast ";
    const std::string oracle = std::string(run) + "/step-by-step ";
    if (const auto f = pairedResults().find(run); f != pairedResults().end()) {
        std::printf("%s, %d clients, fast against raw SQLite (medians of rounds taken in turns); goal: fast/raw "
                    "<= 1.5\n  %s\n",
                    run, largest, fund::bench::describe(f->second).c_str());
    }
    if (const auto f = pairedResults().find(std::string(run) + "/index-plan"); f != pairedResults().end()) {
        std::printf("  against the raw program with the plan SQLite picks by itself: %s\n",
                    fund::bench::describe(f->second).c_str());
    }
    for (int clients : {largest, 10000, 1000}) {
        const std::string size = std::to_string(clients);
        if (r.count(fast + size) && r.count(oracle + size)) {
            std::printf(
                "%s, %d clients: step-by-step %.1f ms, fast %.2f ms\n  ratio step-by-step/fast = %.0f; goal "
                ">= 100\n",
                run, clients, r[oracle + size] * 1e3, r[fast + size] * 1e3,
                r[oracle + size] / r[fast + size]);
            break;
        }
    }
    const std::string top = std::to_string(largest);
    if (r.count(fast + "10000") && r.count(fast + top)) {
        std::printf("%s, fast: %.1f ms (10,000 clients), %.1f ms (%d clients)\n  growth = %.1f; goal < 15\n",
                    run, r[fast + "10000"] * 1e3, r[fast + top] * 1e3, largest,
                    r[fast + top] / r[fast + "10000"]);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!sameResults(fund::queue::MatchPairs, fund::bench::RawMatchPairs, 10000) ||
        !sameResults(fund::queue::MatchNewHousing, fund::bench::RawMatchNewHousing, 10000) ||
        !sameResults(fund::queue::MatchNewHousing, fund::bench::RawMatchNewHousingByIndex, 10000)) {
        return 1;
    }
    registerAgainstRaw("Pairs", fund::queue::MatchPairs, fund::bench::RawMatchPairs);
    registerRun("Pairs/fast", fund::queue::MatchPairs, {1000, 10000, largest}, 3);
    registerRun("Pairs/step-by-step", fund::testing::OracleMatchPairs, {1000}, 1);
    registerAgainstRaw("NewHousing", fund::queue::MatchNewHousing, fund::bench::RawMatchNewHousing);
    registerAgainstRaw("NewHousing/index-plan", fund::queue::MatchNewHousing, fund::bench::RawMatchNewHousingByIndex);
    registerRun("NewHousing/fast", fund::queue::MatchNewHousing, {1000, 10000, largest}, 3);
    registerRun("NewHousing/step-by-step", fund::testing::OracleMatchNewHousing, {1000, 10000}, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    printFigures("Pairs");
    printFigures("NewHousing");
    benchmark::Shutdown();
    return 0;
}
