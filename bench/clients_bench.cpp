// Client list speed goal, measured against its yardstick in the same run: opening the list
// and switching to another of its six sort orders (first page, stop table and totals pass)
// take at most 3 times the raw SQLite queries for one page of that order and its credit sum,
// on files of 100,000 and 1,000,000 clients. It also prints the records each step read.

#include "BenchStandIns.h"
#include "SizedDirectories.h"
#include "engines/BrowseEngine.h"
#include "platform/text/Cp1251.h"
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
using bench::BenchHost;
using bench::BenchListBox;

// A client takes three text lines, so a list shows about this many.
constexpr int PageRows = 10;
constexpr int Orders = 6;

std::string nameOf(std::mt19937& random) {
    static const char* first[] = {"Ка", "Ло", "Ми", "Ни", "Ро", "Са", "Та", "Ве", "Ду", "Жи", "Ив", "Пе"};
    static const char* more[] = {"ка", "ло", "ми", "ни", "ро", "са", "та", "ве", "ду", "жи"};
    std::string name = first[random() % 12];
    for (int s = 0; s < 3; ++s) {
        name += more[random() % 10];
    }
    return *text::toCp1251(name + "ов");
}

// Fills a directory with the five files of the list. Some
// clients lack a surname, a credit, a term or a date, so each order lists its own share.
void fill(const std::filesystem::path& dir, int clients) {
    store::ThreadState state(dir);
    store::ProcedureFiles files(state, store::Procedure::BrowseBase);
    state.KRE.clear();
    (void)state.KRE.KREDIT.assign(numbers::Decimal(2000000000));
    state.file(store::FileId::Kredit).add();
    driver::File& file = state.file(store::FileId::Base);
    driver::File* written[] = {&file};
    std::mt19937 random(12345);
    for (int n = 1; n <= clients; ++n) {
        if (n % 10000 == 1) {
            state.connection().beginTransaction(written, 10);
        }
        store::Base& b = state.BAS;
        b.clear();
        (void)b.NUM.assign(n);
        if (random() % 10 != 0) {
            b.NOM.setBytes(nameOf(random));
            b.PRENOM.setBytes(nameOf(random));
        }
        if (random() % 5 != 0) {
            (void)b.KREDIT.assign(static_cast<std::int64_t>(100000 + random() % 2900000));
            (void)b.SKREDIT.assign(static_cast<std::int64_t>(12 + random() % 229));
        }
        if (random() % 8 != 0) {
            b.DATA = dates::Date::fromDayNumber(static_cast<std::int32_t>(75000 + random() % 3000));
        }
        b.SOCIAL = static_cast<std::uint8_t>(1 + random() % 2);
        b.KOLKOM = static_cast<std::uint8_t>(1 + random() % 4);
        b.ETAG = static_cast<std::uint8_t>(1 + random() % 9);
        b.SD = static_cast<std::uint8_t>(random() % 2);
        file.add();
        if (n % 10000 == 0 || n == clients) {
            state.connection().commit();
        }
    }
    if (!state.error().ok()) {
        std::fprintf(stderr, "cannot make the bench files: %s\n", state.error().driverText.c_str());
        std::abort();
    }
}

bench::SizedDirectories& files() {
    static bench::SizedDirectories dirs("clients-bench", fill);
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

// The client list on its window's definition, against a stand-in list box and window.
class OpenList {
public:
    explicit OpenList(const std::filesystem::path& dir) : state(dir) {
        auto balance = std::make_shared<queue::CreditBalance>();
        balance->readFund(state);
        engine = std::make_unique<engines::BrowseEngine>(
            state, queue::BrowseBaseDeclaration(balance).definition, list, host);
        engine->openWindow();
        pump();
    }

    void pump() {
        while (!list.posted.empty()) {
            const ui::ListBoxEvent event = list.posted.front();
            list.posted.pop_front();
            engine->listEvent(event);
        }
    }
    void selectTab(int tab) {
        host.tab = tab;
        engine->sheetEvent();
        pump();
    }

    store::ThreadState state;
    BenchListBox list{PageRows};
    BenchHost host;
    std::unique_ptr<engines::BrowseEngine> engine;
};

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
        OpenList list(dir);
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
    OpenList list(files().directory(clients));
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

// The yardstick: for each order, its first page and the credit sum over its key, straight
// from SQLite (the index conditions and orders of the data file schema).
void rawPageAndSum(benchmark::State& bench) {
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
    sqlite3_open_v2((dir / "BASE.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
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
        sqlite3_prepare_v2(db, sum.c_str(), -1, &stmt, nullptr);
        sums.push_back(stmt);
    }
    double total = 0;
    std::int64_t count = 0;
    for (auto _ : bench) {
        const auto start = Clock::now();
        for (int order = 0; order < Orders; ++order) {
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
            if (rows != PageRows) {
                bench.SkipWithError("the raw page came short");
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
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
    record("raw " + std::to_string(clients), total, PageRows, count);
}

} // namespace

int main(int argc, char** argv) {
    using Run = void (*)(benchmark::State&);
    const std::pair<const char*, Run> runs[] = {{"ClientList/Open", openList},
                                                {"ClientList/SwitchSixTabs", switchTabs},
                                                {"ClientList/RawSqlitePageAndSum", rawPageAndSum}};
    for (const auto& [name, run] : runs) {
        benchmark::RegisterBenchmark(name, run)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(
            benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    auto& r = results();
    std::printf(
        "\npage of %d clients; per order (a tab switch, or the raw page and sum); goal: step/raw <= 3\n",
        PageRows);
    for (int clients : {100000, 1000000}) {
        const std::string n = std::to_string(clients);
        if (!r.count("raw " + n)) {
            continue;
        }
        const double raw = r["raw " + n].seconds;
        std::printf("%9d clients: raw page and sum %8.3f ms\n", clients, raw * 1e3);
        for (const char* step : {"open", "tab"}) {
            const std::string key = std::string(step) + " " + n;
            if (r.count(key)) {
                std::printf("%9d clients: %-4s %8.3f ms, records read %5.1f, step/raw %.2f\n", clients, step,
                            r[key].seconds * 1e3, r[key].reads, r[key].seconds / raw);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
