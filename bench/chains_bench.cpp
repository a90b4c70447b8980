// Chain planning speed goals, each figure from the same run:
//  1. 100,000 clients (99,999, the most BAS:NUM numbers) planned in under 5 seconds, with
//     the default limits and without limits;
//  2. from 10,000 to 99,999 clients a plan takes less than 15x longer.
// Within the default limits the plan is found by the bounds of the plan without limits
// where they are reached (at 99,999 clients, about 1 s) and by the integer program where
// they are not (10,000 clients, about 50 s; 30,000 does not finish in reasonable time, so
// that size is not timed). Each size prints which route it took and, by the program, how
// many clients the limits cost against the plan without them.

#include "chains/ChainPlanner.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

using namespace fund::chains;
using Clock = std::chrono::steady_clock;

// A queue as the fund keeps it, as the matching benchmarks generate it: ten districts,
// one to four rooms on floors one to nine, nine clients in ten handing over an apartment,
// one in ten wanting new housing, and 200 building records with a few apartments free.
PlanInput queue(int clients) {
    static const char* districts[] = {"Центральный", "Северный", "Южный", "Западный", "Восточный",
                                      "Заречный",    "Лесной",   "Новый", "Старый",   "Приморский"};
    std::mt19937 random(static_cast<unsigned>(clients));
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto housing = [&] {
        return Housing{static_cast<std::uint8_t>(between(1, 4)), static_cast<std::uint8_t>(between(1, 9)),
                       districts[between(0, 9)]};
    };
    PlanInput input;
    for (int i = 1; i <= clients; ++i) {
        Candidate c;
        c.number = i;
        c.position = i;
        c.now = between(1, 10) == 1 ? 1 : 0;
        c.wish = housing();
        if (between(1, 10) != 1) {
            c.handed = housing();
        }
        input.clients.push_back(c);
    }
    for (std::size_t b = 0; b < 200; ++b) {
        const Housing h = housing();
        for (std::uint8_t rooms = 1; rooms <= 4; ++rooms) {
            input.free.push_back({b, {rooms, h.floor, h.district}, between(0, 3)});
        }
    }
    return input;
}

std::map<std::string, double>& best() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void planning(benchmark::State& state, Limits limits, const std::string& name) {
    const PlanInput input = queue(static_cast<int>(state.range(0)));
    double fastest = 0;
    int housed = 0;
    Plan plan;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (limits.ringClients == 0 && limits.chainMoves == 0) {
            housed = UnlimitedHoused(input);
        } else {
            plan = PlanChains(input, limits);
            housed = plan.housed;
        }
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(s);
        fastest = fastest == 0 ? s : std::min(fastest, s);
    }
    state.counters["housed"] = housed;
    best()[name + " " + std::to_string(state.range(0))] = fastest;
    if (plan.groupsByBounds + plan.groupsByProgram > 0) {
        const int unlimited = UnlimitedHoused(input);
        std::printf("%s at %lld clients: %d group(s) by the bounds, %d by the program; %d housed, %d without "
                    "limits\n",
                    name.c_str(), static_cast<long long>(state.range(0)), plan.groupsByBounds, plan.groupsByProgram,
                    housed, unlimited);
    }
}

void printFigures(const std::string& name) {
    const auto& b = best();
    const std::string small = name + " 10000";
    const std::string large = name + " 99999";
    if (b.count(small) && b.count(large)) {
        std::printf(
            "%s: %.2f s at 99,999 clients (goal under 5 s), %.2fx the time at 10,000 (goal under 15x)\n",
            name.c_str(), b.at(large), b.at(large) / b.at(small));
    } else if (b.count(small) && b.count(name + " 1000")) {
        std::printf("%s: %.2f s at 10,000 clients, %.1fx the time at 1,000 (goal: under 15x per 10x)\n",
                    name.c_str(), b.at(small), b.at(small) / b.at(name + " 1000"));
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, Limits> runs[] = {{"default limits", {3, 4}}, {"unlimited", {0, 0}}};
    for (const auto& [name, limits] : runs) {
        auto* run =
            benchmark::RegisterBenchmark(("PlanChains/" + std::string(name)).c_str(), planning, limits, name)
                ->Arg(1000)
                ->Arg(3000)
                ->Arg(10000)
                ->Arg(99999);
        run->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, limits] : runs) {
        printFigures(name);
    }
    return 0;
}
