// List engine speed goals, each measured against its yardstick in the same run:
//  1. a page action of the district list (PageDown, ScrollDown at the page's edge, a
//     locator seek, a thumb drag) takes at most 3 times the raw SQLite query for one page;
//  2. each takes at most twice as long on a file of 1,000,000 records as on one of 1,000.
// It also prints the records each action read from the file.

#include "BenchStandIns.h"
#include "SizedDirectories.h"
#include "engines/BrowseEngine.h"
#include "platform/text/Cp1251.h"
#include "platform/ui/ListBoxControl.h"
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

// The list box height and the LIMIT of the raw query both come from here, so an action and its
// yardstick deal with pages of the same size.
constexpr int PageRows = 20;

// Districts named from syllables, so every letter of the locator finds its entries.
std::string districtName(std::mt19937& random) {
    // The first twelve entries are capitalised and begin a name; the ten after them continue it.
    // The index arithmetic below depends on this split.
    static const char* syllables[] = {"Ка", "Ло", "Ми", "Ни", "Ро", "Са", "Та", "Ве", "Ду", "Жи", "Ив",
                                      "Пе", "ка", "ло", "ми", "ни", "ро", "са", "та", "ве", "ду", "жи"};
    std::string name = syllables[random() % 12];
    for (int s = 0; s < 4; ++s) {
        // Gives indexes 12 to 21, the lower case syllables. With twelve beginnings there are at
        // most 120,000 different names, so the file of 1,000,000 holds many duplicates.
        name += syllables[12 + random() % 10];
    }
    return *text::toCp1251(name);
}

// The files of one size, made on first use.
void fill(const std::filesystem::path& dir, int records) {
    store::ThreadState state(dir);
    store::ProcedureFiles files(state, store::Procedure::UpdateRegion);
    driver::File& file = state.file(store::FileId::Region);
    driver::File* both[] = {&file};
    // A fixed seed, so each run generates the same districts for a given size.
    std::mt19937 random(12345);
    for (int n = 1; n <= records; ++n) {
        // One transaction per 10,000 records; the last record commits whatever is left, so a file
        // of 1,000 is written in a single transaction.
        if (n % 10000 == 1) {
            state.connection().beginTransaction(both, 10);
        }
        state.REG.clear();
        // districtName has already converted the name to code page 1251, so the bytes go in as
        // they are.
        state.REG.REGION.setBytes(districtName(random));
        file.add();
        if (n % 10000 == 0 || n == records) {
            state.connection().commit();
        }
    }
    // Stops the whole run, as timings on a file that failed to fill would mean nothing.
    if (!state.error().ok()) {
        std::fprintf(stderr, "cannot make the bench file: %s\n", state.error().driverText.c_str());
        std::abort();
    }
}

fund::bench::SizedDirectories& files() {
    static fund::bench::SizedDirectories dirs("engines-bench", fill);
    return dirs;
}

// Means for one action: the time it took and the records it read. For the raw query, reads is
// simply the page size.
struct Result {
    double seconds = 0;
    double reads = 0;
};

// Keys are a name and a file size, such as "PageDown 1000" or "raw 1000000"; main builds the same
// strings to find them.
std::map<std::string, Result>& results() {
    static std::map<std::string, Result> r;
    return r;
}

// A district list open on a file of `records`, positioned in the middle.
class OpenList {
public:
    explicit OpenList(int records) : state(files().directory(records)) {
        engines::BrowseDefinition d;
        d.file = store::FileId::Region;
        d.procedure = store::Procedure::BrowseRegion;
        d.sortOrders = {{store::Region::REG_KEY, engines::StopKind::Text, true, {}}};
        d.displayFields = {0};
        // The members handed over here are already constructed, since the constructor body runs
        // after all of them. The definition is moved from and must not be used afterwards.
        engine = std::make_unique<engines::BrowseEngine>(state, std::move(d), list, host);
        engine->openWindow();
        // Events the list posted while the window opened are handled before the drag to the
        // middle, so the benchmark starts with an empty queue.
        pump();
        middle();
    }

    // Hands queued events to the engine until none remain. Each is copied and removed first,
    // because handling it may post more; those join the back of the queue and are handled in the
    // same loop.
    void pump() {
        while (!list.posted.empty()) {
            const ui::ListBoxEvent event = list.posted.front();
            list.posted.pop_front();
            engine->listEvent(event);
        }
    }
    // Returns only after all follow-on events are handled too, so timing one call covers the whole
    // effect of the action.
    void send(ui::ListAction action, char32_t character = 0, int thumb = 0) {
        engine->listEvent(ui::ListBoxEvent{action, 0, character, thumb});
        pump();
    }
    void middle() { send(ui::ListAction::ScrollDrag, 0, 50); }

    store::ThreadState state;
    BenchListBox list{PageRows};
    BenchHost host;
    // Declared last so that it is destroyed first, while the state, list and host it was built
    // with still exist.
    std::unique_ptr<engines::BrowseEngine> engine;
};

enum class Action { PageDown, ScrollDownAtEdge, Locator, ThumbDrag };

// The text goes into the benchmark names and the result keys, so the two actions of a pair must
// never share one.
const char* actionName(Action action) {
    switch (action) {
    case Action::PageDown:
        return "PageDown";
    case Action::ScrollDownAtEdge:
        return "ScrollDownAtEdge";
    case Action::Locator:
        return "Locator";
    case Action::ThumbDrag:
        return "ThumbDrag";
    }
    return "";
}

// Runs one kind of action repeatedly on a single open list. Each iteration first prepares the list
// untimed, then times the action and adds up its time and records read.
void pageAction(benchmark::State& bench, Action action) {
    const int records = static_cast<int>(bench.range(0));
    OpenList list(records);
    // The twelve initials that districtName can produce, so each locator key has districts to
    // find.
    static const char32_t letters[] = {U'К', U'Л', U'М', U'Н', U'Р', U'С',
                                       U'Т', U'В', U'Д', U'Ж', U'И', U'П'};
    int step = 0;
    double total = 0;
    std::int64_t reads = 0;
    std::int64_t actions = 0;
    for (auto _ : bench) {
        // keep PageDown and ScrollDown away from the end of the file, outside the timing
        if ((action == Action::PageDown || action == Action::ScrollDownAtEdge) &&
            list.engine->listState().itemsToFill > 0) {
            // Items still to fill after the previous action are taken as the sign that the end was
            // reached.
            list.middle();
        }
        // Puts the highlight on the last filled row and reports the new selection to the engine,
        // so that the ScrollDown that follows has to move the page instead of just the highlight.
        if (action == Action::ScrollDownAtEdge) {
            list.list.setHighlightedRow(list.engine->page().count());
            list.send(ui::ListAction::NewSelection);
        }
        // recordsRead is a running total. Taking it after the preparation keeps those reads out of
        // the difference.
        const std::int64_t before = list.engine->recordsRead();
        const auto start = Clock::now();
        switch (action) {
        case Action::PageDown:
            list.send(ui::ListAction::PageDown);
            break;
        case Action::ScrollDownAtEdge:
            list.send(ui::ListAction::ScrollDown);
            break;
        case Action::Locator:
            list.send(ui::ListAction::AlertKey, letters[step++ % 12]);
            break;
        case Action::ThumbDrag:
            // Consecutive drags land far apart: 2, 39, 76, 16 and so on. As 37 and 97 share no
            // factor, all positions from 2 to 98 come up before one repeats.
            list.send(ui::ListAction::ScrollDrag, 0, 2 + (step++ * 37) % 97);
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The benchmarks are registered with UseManualTime, so the library counts only this figure
        // and the preparation above stays out of it.
        bench.SetIterationTime(seconds);
        total += seconds;
        reads += list.engine->recordsRead() - before;
        ++actions;
    }
    const std::string key = std::string(actionName(action)) + " " + std::to_string(records);
    results()[key] = {total / static_cast<double>(actions),
                      static_cast<double>(reads) / static_cast<double>(actions)};
    bench.counters["records_read"] = static_cast<double>(reads) / static_cast<double>(actions);
}

// The yardstick: one page of the key order from a key value in the middle, straight from SQLite.
void rawPage(benchmark::State& bench) {
    const int records = static_cast<int>(bench.range(0));
    const std::filesystem::path dir = files().directory(records);
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir / "REGION.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // Rows with equal names are ordered by rowid, which makes the page well defined despite
    // duplicates.
    sqlite3_prepare_v2(
        db,
        "SELECT rowid, \"REGION\", \"_rev\", \"_ci_REGION\" FROM \"Region\" WHERE (\"REGION\" <> '') "
        "AND \"_ci_REGION\" >= ?1 ORDER BY \"_ci_REGION\", rowid LIMIT ?2",
        -1, &stmt, nullptr);
    // The same initials as the locator keys. In the file of 1,000 about 83 districts share each
    // one, enough for a page of 20.
    static const char* from[] = {"К", "Л", "М", "Н", "Р", "С", "Т", "В", "Д", "Ж", "И", "П"};
    int step = 0;
    double total = 0;
    std::int64_t pages = 0;
    for (auto _ : bench) {
        const auto start = Clock::now();
        // SQLITE_STATIC makes SQLite keep the pointer without copying, which suits literals that
        // live as long as the program. Binding is timed as part of the page.
        sqlite3_bind_text(stmt, 1, from[step++ % 12], -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, PageRows);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 2));
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 3));
        }
        // A statement that has been stepped must be reset before the next iteration can bind a new
        // letter.
        sqlite3_reset(stmt);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        bench.SetIterationTime(seconds);
        total += seconds;
        ++pages;
        // A short page would make the yardstick too cheap, so it is reported as an error.
        if (rows != PageRows) {
            bench.SkipWithError("the raw page came short");
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    results()["raw " + std::to_string(records)] = {total / static_cast<double>(pages), PageRows};
}

} // namespace

int main(int argc, char** argv) {
    // Each action is registered for both sizes, because the summary needs the pair.
    for (Action action : {Action::PageDown, Action::ScrollDownAtEdge, Action::Locator, Action::ThumbDrag}) {
        benchmark::RegisterBenchmark((std::string("DistrictList/") + actionName(action)).c_str(), pageAction,
                                     action)
            ->Arg(1000)
            ->Arg(1000000)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("DistrictList/RawSqlitePage", rawPage)
        ->Arg(1000)
        ->Arg(1000000)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    auto& r = results();
    std::printf("\npage of %d rows; goals: action/raw <= 3, 1,000,000/1,000 <= 2\n", PageRows);
    for (Action action : {Action::PageDown, Action::ScrollDownAtEdge, Action::Locator, Action::ThumbDrag}) {
        const std::string small = std::string(actionName(action)) + " 1000";
        const std::string large = std::string(actionName(action)) + " 1000000";
        // Tested before any lookup, since r[...] would insert a zero entry for a benchmark that
        // was filtered out and the ratios would divide by it.
        if (!r.count(small) || !r.count(large) || !r.count("raw 1000") || !r.count("raw 1000000")) {
            continue;
        }
        // Each action is divided by the raw page of the same file size: 60 us against a raw 30 us
        // prints 2.00. The last ratio compares the action with itself across the two sizes.
        std::printf("%-17s %7.1f us / %7.1f us (1,000 / 1,000,000), records read %.1f / %.1f;"
                    " action/raw %.2f / %.2f; large/small %.2f\n",
                    actionName(action), r[small].seconds * 1e6, r[large].seconds * 1e6, r[small].reads,
                    r[large].reads, r[small].seconds / r["raw 1000"].seconds,
                    r[large].seconds / r["raw 1000000"].seconds, r[large].seconds / r[small].seconds);
    }
    if (r.count("raw 1000") && r.count("raw 1000000")) {
        std::printf("raw page          %7.1f us / %7.1f us\n", r["raw 1000"].seconds * 1e6,
                    r["raw 1000000"].seconds * 1e6);
    }
    benchmark::Shutdown();
    return 0;
}
