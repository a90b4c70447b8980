// Client list speed goals, measured against their yardsticks in the same run, on files of
// 100,000 and 1,000,000 clients:
//  1. opening the list, and switching to another of its six sort orders after the client file
//     changed (first page, stop table and the order's credit total), take at most 2 times the
//     raw SQLite queries for one page of that order and its credit sum by SQLite's fastest
//     plan, the raw queries too run just after another station's change when the list's are;
//  2. switching back to an order while the file is unchanged, activating the window and
//     resizing it work out no total again.
// It also prints the records each step read.

#include "ClientFiles.h"
#include "OpenClientList.h"
#include "SizedDirectories.h"
#include "engines/BrowseEngine.h"
#include "platform/ui/ListBoxControl.h"
#include "queue/BrowseBase.h"
#include "queue/CreditBalance.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <string>

namespace {

using namespace fund;
using Clock = std::chrono::steady_clock;
using bench::OpenList;
using bench::OtherStation;

// A client takes three text lines, so a list shows about this many.
constexpr int PageRows = 10;
constexpr int Orders = 6;

bench::SizedDirectories& files() {
    static bench::SizedDirectories dirs("clients-bench", bench::fillClientList);
    return dirs;
}

struct Result {
    double seconds = 0;
    double reads = 0;
};

std::map<std::string, Result>& results() {
    static std::map<std::string, Result> r;
    return r;
}

void record(const std::string& key, double total, std::int64_t reads, std::int64_t count) {
    results()[key] = {total / static_cast<double>(count),
                      static_cast<double>(reads) / static_cast<double>(count)};
}

void openList(benchmark::State& bench) {
    const int clients = static_cast<int>(bench.range(0));
    const std::filesystem::path dir = files().directory(clients);
    double total = 0;
    std::int64_t reads = 0;
    std::int64_t count = 0;
    for (auto _ : bench) {
        const auto start = Clock::now();
        OpenList list(dir, PageRows);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        bench.SetIterationTime(seconds);
        total += seconds;
        reads += list.engine->recordsRead();
        ++count;
    }
    record("open " + std::to_string(clients), total, reads, count);
}

// One iteration goes through all six orders once, so that it weighs them as the yardstick does.
void switchTabs(benchmark::State& bench) {
    const int clients = static_cast<int>(bench.range(0));
    OpenList list(files().directory(clients), PageRows);
    for (int tab : {2, 3, 4, 5, 6, 1}) {
        list.selectTab(tab); // each order's first visit works out its total: not timed here
    }
    double total = 0;
    std::int64_t reads = 0;
    std::int64_t count = 0;
    for (auto _ : bench) {
        const std::int64_t before = list.engine->recordsRead();
        const auto start = Clock::now();
        for (int tab : {2, 3, 4, 5, 6, 1}) {
            list.selectTab(tab);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        bench.SetIterationTime(seconds);
        total += seconds;
        reads += list.engine->recordsRead() - before;
        count += Orders;
    }
    record("tab " + std::to_string(clients), total, reads, count);
}

void switchTabsAfterAChange(benchmark::State& bench) {
    const int clients = static_cast<int>(bench.range(0));
    const std::filesystem::path dir = files().directory(clients);
    OpenList list(dir, PageRows);
    OtherStation other(dir);
    double total = 0;
    std::int64_t count = 0;
    for (auto _ : bench) {
        double seconds = 0;
        for (int tab : {2, 3, 4, 5, 6, 1}) {
            other.touch();
            const auto start = Clock::now();
            list.selectTab(tab);
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
        bench.SetIterationTime(seconds);
        total += seconds;
        count += Orders;
    }
    record("changed " + std::to_string(clients), total, 0, count);
}

// Activation and resizing with the file unchanged: the totals worked out meanwhile.
void activateAndResize(benchmark::State& bench) {
    const int clients = static_cast<int>(bench.range(0));
    OpenList list(files().directory(clients), PageRows);
    const int before = list.balance->totalsComputed();
    double total = 0;
    std::int64_t count = 0;
    for (auto _ : bench) {
        const auto start = Clock::now();
        list.engine->gainFocus();
        list.pump();
        list.engine->sized();
        list.pump();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        bench.SetIterationTime(seconds);
        total += seconds;
        ++count;
    }
    record("activate " + std::to_string(clients), total, 0, count);
    results()["activate totals " + std::to_string(clients)] = {
        static_cast<double>(list.balance->totalsComputed() - before), 0};
}

// The yardstick: for each order, its first page and the credit sum over its key, straight
// from SQLite (the index conditions and orders of the data file schema), each sum by the
// fastest of SQLite's own plan, a plain pass over the table and SQLite's plan with the
// zero credits left out (which they add nothing to).
// With `afterAChange`, another station changes a client before each order, as for the list.
void rawPageAndSum(benchmark::State& bench, bool afterAChange) {
    struct Order {
        const char* condition;
        const char* orderBy;
    };
    static const Order orders[Orders] = {
        {"(\"KREDIT\" <> 0 OR \"SKREDIT\" <> 0 OR \"DATA\" <> 0 OR \"SOCIAL\" <> 0 OR \"SD\" <> 0)",
         "\"KREDIT\", \"SKREDIT\", \"DATA\", \"SOCIAL\", -\"SD\", rowid"},
        {"(\"NOM\" <> '')", "\"_ci_NOM\", rowid"},
        {"(\"KREDIT\" <> 0)", "\"KREDIT\", rowid"},
        {"(\"SKREDIT\" <> 0)", "\"SKREDIT\", rowid"},
        {"(\"DATA\" <> 0)", "\"DATA\", rowid"},
        {"(\"NUM\" <> 0)", "\"NUM\", rowid"},
    };
    const int clients = static_cast<int>(bench.range(0));
    const std::filesystem::path dir = files().directory(clients);
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir / "BASE.db").string().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // the page cache the driver gives each data file
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    std::vector<sqlite3_stmt*> pages;
    std::vector<sqlite3_stmt*> sums;
    for (const Order& o : orders) {
        const std::string sum =
            std::string("SELECT coalesce(sum(\"KREDIT\"), 0) FROM \"Base\" WHERE ") + o.condition;
        const std::string page = std::string("SELECT rowid, * FROM \"Base\" WHERE ") + o.condition +
                                 " ORDER BY " + o.orderBy + " LIMIT " + std::to_string(PageRows);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, page.c_str(), -1, &stmt, nullptr);
        pages.push_back(stmt);
        const std::string tablePass =
            std::string("SELECT coalesce(sum(\"KREDIT\"), 0) FROM \"Base\" NOT INDEXED WHERE ") + o.condition;
        const std::string nonZero =
            std::string("SELECT coalesce(sum(\"KREDIT\"), 0) FROM \"Base\" WHERE \"KREDIT\" <> 0 AND ") +
            o.condition;
        double best = 1e9;
        sqlite3_stmt* fastest = nullptr;
        for (const std::string& candidate : {sum, tablePass, nonZero}) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, candidate.c_str(), -1, &s, nullptr);
            double seconds = 1e9;
            for (int run = 0; run < 2; ++run) { // the first warms the cache
                const auto start = Clock::now();
                sqlite3_step(s);
                sqlite3_reset(s);
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                if (seconds > 3 * best) {
                    break; // a plan this slow is not worth a second run
                }
            }
            if (seconds < best) {
                best = seconds;
                std::swap(fastest, s);
            }
            sqlite3_finalize(s);
        }
        sums.push_back(fastest);
    }
    OtherStation other(dir);
    double total = 0;
    std::int64_t count = 0;
    for (auto _ : bench) {
        double seconds = 0;
        for (int order = 0; order < Orders; ++order) {
            if (afterAChange) {
                other.touch();
            }
            const auto start = Clock::now();
            sqlite3_stmt* page = pages[static_cast<std::size_t>(order)];
            int rows = 0;
            while (sqlite3_step(page) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < sqlite3_column_count(page); ++c) {
                    benchmark::DoNotOptimize(sqlite3_column_value(page, c));
                }
            }
            sqlite3_reset(page);
            sqlite3_stmt* sum = sums[static_cast<std::size_t>(order)];
            if (sqlite3_step(sum) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(sum, 0));
            }
            sqlite3_reset(sum);
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            if (rows != PageRows) {
                bench.SkipWithError("the raw page came short");
            }
        }
        bench.SetIterationTime(seconds);
        total += seconds;
        count += Orders;
    }
    for (sqlite3_stmt* stmt : pages) {
        sqlite3_finalize(stmt);
    }
    for (sqlite3_stmt* stmt : sums) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    record((afterAChange ? "raw changed " : "raw ") + std::to_string(clients), total, PageRows, count);
}

} // namespace

int main(int argc, char** argv) {
    using Run = void (*)(benchmark::State&);
    const std::pair<const char*, Run> runs[] = {{"ClientList/Open", openList},
                                                {"ClientList/SwitchSixTabs", switchTabs},
                                                {"ClientList/SwitchSixTabsAfterAChange", switchTabsAfterAChange},
                                                {"ClientList/ActivateAndResize", activateAndResize},
                                                {"ClientList/RawSqlitePageAndSum",
                                                 [](benchmark::State& b) { rawPageAndSum(b, false); }},
                                                {"ClientList/RawSqlitePageAndSumAfterAChange",
                                                 [](benchmark::State& b) { rawPageAndSum(b, true); }}};
    for (const auto& [name, run] : runs) {
        benchmark::RegisterBenchmark(name, run)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(
            benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    auto& r = results();
    std::printf("\npage of %d clients; per order (a tab switch, or the raw page and sum); goals: open/raw and "
                "changed/raw after a change <= 2, totals worked out on activation and resize 0\n",
                PageRows);
    for (int clients : {100000, 1000000}) {
        const std::string n = std::to_string(clients);
        if (!r.count("raw " + n) || !r.count("raw changed " + n)) {
            continue;
        }
        const double raw = r["raw " + n].seconds;
        const double rawChanged = r["raw changed " + n].seconds;
        std::printf("%9d clients: raw page and sum %8.3f ms, after a change %8.3f ms\n", clients, raw * 1e3,
                    rawChanged * 1e3);
        // the list's steps, each against the raw run in the same state of the file
        const std::pair<const char*, double> steps[] = {{"open", raw}, {"tab", raw}, {"changed", rawChanged}};
        for (const auto& [step, yardstick] : steps) {
            const std::string key = std::string(step) + " " + n;
            if (r.count(key)) {
                std::printf("%9d clients: %-7s %8.3f ms, records read %5.1f, step/raw %.2f\n", clients, step,
                            r[key].seconds * 1e3, r[key].reads, r[key].seconds / yardstick);
            }
        }
        if (r.count("activate " + n)) {
            std::printf("%9d clients: activate and resize %8.3f ms, totals worked out %.0f\n", clients,
                        r["activate " + n].seconds * 1e3, r["activate totals " + n].seconds);
        }
    }
    benchmark::Shutdown();
    return 0;
}
