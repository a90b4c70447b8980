// The reports as the operator runs them, over 100,000 clients, each against the fastest
// simple program doing the same work in the same run:
//  1. the queue list and the pair list, run for real (progress window, its pacing, the
//     preview): the preview with its first page drawn within 1 s, and the run within 3 times
//     a raw SQLite select of the same rows laid out into the same pages; the process's peak
//     memory during the run under 100 MB;
//  2. a contract: its client read through the report's view within 5 times a raw keyed
//     lookup, and its preview shown as fast as a one-page report's.

#include "PairedRuns.h"
#include "ReportRuns.h"
#include "SizedDirectories.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "platform/text/Cp1251.h"
#include "reports/NamedFields.h"
#include "reports/PreviewWindow.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportView.h"
#include "reports/Reports.h"
#include "store/Globals.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using namespace fund;
using Clock = std::chrono::steady_clock;

constexpr int Clients = 100000;
constexpr int Pairs = 50000;
constexpr int rounds = 5;

void fill(const std::filesystem::path& dir, int clients) {
    store::ThreadState writer(dir);
    const store::ProcedureFiles files(writer, store::allFiles);
    driver::File& base = writer.file(store::FileId::Base);
    driver::File& pairs = writer.file(store::FileId::Podbor);
    driver::File* const list[] = {&base, &pairs};
    // Both files are filled in one transaction, so clients and pairs are committed together at the
    // end.
    writer.connection().beginTransaction(list, 10);
    for (int num = 1; num <= clients; ++num) {
        store::Base& b = writer.BAS;
        b.clear();
        b.NUM = num;
        b.NOM.setUtf8("Клиентов" + std::to_string(num % 977));
        b.PRENOM.setUtf8("Иван");
        b.PAPA.setUtf8("Петрович");
        b.NUMK.setUtf8("Д-" + std::to_string(num));
        b.DATA = dates::Date::fromDayNumber(80000 + num % 3000);
        // Scatters the first sort key without a random generator: client 1 gets 50000 + 7919 =
        // 57919, client 26 gets 50000 + 205894 % 200000 = 55894 and so comes before client 1 in
        // the queue. With 100,000 clients the largest product is 791,900,000, which still fits an
        // int.
        b.KREDIT = 50000 + (num * 7919) % 200000;
        b.SKREDIT = 6 + num % 30;
        b.SOCIAL = static_cast<store::Byte>(1 + num % 2);
        b.KOLKOM = static_cast<store::Byte>(1 + num % 4);
        b.ETAG = static_cast<store::Byte>(1 + num % 9);
        b.REGION.setUtf8("Центральный");
        b.PLOB = numbers::Decimal::fromUnits(4000 + num % 5000, 2);
        b.CENAM2 = 700 + num % 300;
        b.SUM1 = 10000 + num % 5000;
        base.add();
    }
    // Pair n takes clients 2n - 1 and 2n, so pair 3 holds 5 and 6 and no client is in two pairs.
    // The second bound scales the file down with the directory's size: 8 clients give 4 pairs.
    for (int n = 1; n <= Pairs && n * 2 <= clients; ++n) {
        store::Podbor& p = writer.POD;
        p.clear();
        p.N = n;
        p.NUM1 = 2 * n - 1;
        p.NUM2 = 2 * n;
        // The names are made from n, not taken from the client records, so the two files do not
        // agree on them.
        p.NOM1.setUtf8("Клиентов" + std::to_string(n % 977));
        p.NOM2.setUtf8("Иванов" + std::to_string(n % 311));
        p.PRENOM1.setUtf8("Иван");
        p.PRENOM2.setUtf8("Пётр");
        p.KOLKOM1 = static_cast<store::Byte>(1 + n % 4);
        p.KOLKOM2 = static_cast<store::Byte>(1 + n % 3);
        p.REGION1.setUtf8("Центральный");
        p.REGION2.setUtf8("Заречный");
        p.PLOB1 = numbers::Decimal::fromUnits(4000 + n % 5000, 2);
        p.PLOB2 = numbers::Decimal::fromUnits(3000 + n % 4000, 2);
        pairs.add();
    }
    writer.connection().commit();
    if (!writer.error().ok()) {
        std::fprintf(stderr, "cannot make the bench files: %s\n", writer.error().driverText.c_str());
        std::abort();
    }
}

bench::SizedDirectories& files() {
    static bench::SizedDirectories dirs("reports-bench", fill);
    return dirs;
}

// Filled by the benchmarks and read by main() after they have run. The keys are plain text built
// in both places, so they must be changed together: operator[] on an unknown key quietly gives 0.
std::map<std::string, double>& results() {
    static std::map<std::string, double> r;
    return r;
}

// The same rows straight from SQLite into the record buffers, laid out into the same pages:
// only the columns the pages print, as the report reads only those.
double rawSelectAndLayout(const reports::ReportDefinition& definition, const std::filesystem::path& dir,
                          const char* file, const char* whereAndOrder, int& pages) {
    // The record buffers are made before the clock starts; opening the database, the query, the
    // layout and the closing all count.
    store::ThreadState state(dir);
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // Both lambdas hold stmt by reference, as it is still null here; the opening callback passed
    // to layOutRows() sets it.
    const bench::RawColumns row{
        [&](int c) {
            // The text is fetched before its length, so that the byte count is that of the UTF-8
            // form. A NULL column becomes an empty view.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            return std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        },
        [&](int c) { return sqlite3_column_double(stmt, c); }};
    // layOutRows() passes the column list and the table name to the first callback, which builds
    // the query from them; the second steps to the next row, and `row` reads its columns. The page
    // count goes out through `pages` for the caller to compare.
    pages = bench::layOutRows(
        definition, state,
        [&](const std::string& columns, const std::string& table) {
            sqlite3_open_v2((dir / file).string().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            // A negative cache_size is in KiB, so this allows 32 MiB of pages.
            sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
            const std::string sql = "SELECT " + columns + " FROM \"" + table + "\" " + whereAndOrder;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        },
        [&] { return sqlite3_step(stmt) == SQLITE_ROW; }, row);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The report for real and the raw program in turns; the figures are medians of the rounds.
void listReport(benchmark::State& bench, const std::string& name) {
    const std::filesystem::path dir = files().directory(Clients);
    // Any other name means the pair list, so the names registered in main() decide which report
    // runs.
    const bool queue = name == "queue list";
    const reports::ReportDefinition definition = queue ? reports::queueReport() : reports::podborReport();
    // Has to select the same rows in the same order as the report, or the two sides lay out
    // different work. The check at the end compares page counts and would not notice a mere change
    // of order.
    const char* whereAndOrder =
        queue ? "WHERE (\"KREDIT\" <> 0 OR \"SKREDIT\" <> 0 OR \"DATA\" <> 0 OR "
                "\"SOCIAL\" <> 0 OR \"SD\" <> 0) ORDER BY \"KREDIT\", \"SKREDIT\", \"DATA\", "
                "\"SOCIAL\", -\"SD\", rowid"
              : "WHERE (\"N\" <> 0) ORDER BY \"N\", rowid";
    std::vector<double> toPreview, whole, raw, ratio, cpuRatio, peak;
    int pages = 0;
    int rawPages = 0;
    for (auto _ : bench) {
        bench::RunFigures run;
        const bench::PairedFigures f = bench::pairedRuns(
            rounds,
            [&] {
                run = bench::runForReal(queue ? reports::ReportQueue : reports::ReportPodbor, dir);
                toPreview.push_back(run.toPreview);
                peak.push_back(run.peakMb);
                pages = run.pages;
            },
            [&] {
                // The returned seconds are dropped here, as pairedRuns() gives the figures for
                // both sides.
                rawSelectAndLayout(definition, dir, queue ? "BASE.db" : "PODBOR.db", whereAndOrder, rawPages);
            });
        bench.SetIterationTime(f.ours.wall);
        auto& r = results();
        r[name + " preview"] = bench::median(toPreview);
        r[name + " run"] = f.ours.wall;
        r[name + " run cpu"] = f.ours.cpu;
        r[name + " raw"] = f.raw.wall;
        r[name + " raw cpu"] = f.raw.cpu;
        r[name + " ratio"] = f.ratio.wall;
        r[name + " cpu ratio"] = f.ratio.cpu;
        // The largest peak of the rounds, not a median: the memory goal is a ceiling that a single
        // round could break.
        r[name + " peak"] = *std::max_element(peak.begin(), peak.end());
        r[name + " pages"] = pages;
    }
    // The ratio means something only if both sides made the same pages. Zero is refused
    // separately, as two empty reports would otherwise count as equal.
    if (pages != rawPages || pages == 0) {
        bench.SkipWithError("the report and its yardstick made different pages");
    }
}

// The contract's client through the report's view against one raw keyed lookup.
void contractLookup(benchmark::State& bench) {
    const std::filesystem::path dir = files().directory(Clients);
    store::ThreadState state(dir);
    const reports::ReportDefinition definition = reports::contractReport();
    const store::ProcedureFiles opened(state, definition.procedure);
    expr::Scope scope = state.scope;
    int numg = 1;
    // The contract's number comes from this local, bound in a copy of the thread's scope. The
    // lambda holds it by reference, so a new numg is seen by the next view without binding again.
    scope.bind("NUMG", [&numg] { return expr::Value(static_cast<std::int64_t>(numg)); });
    // Higher than any real time here, so the first reading replaces it.
    double ours = 1e9;
    for (auto _ : bench) {
        // Jumps about the file instead of reading neighbours: 1 leads to 7920, then 7920 * 7919 =
        // 62,718,480 leads to 18481. The result stays within 1 to Clients.
        numg = 1 + (numg * 7919) % Clients;
        const auto start = Clock::now();
        reports::ReportView view(state, definition, scope);
        view.open();
        // A result of 0 from next() means a record was read; its number is compared as well, so
        // that a read of the wrong client does not pass as a fast one.
        if (view.next() != 0 || state.BAS.NUM.units() != numg) {
            bench.SkipWithError("the contract's client was not read");
            break;
        }
        // Taken while the view still exists, so building, opening and reading it count but its
        // destruction does not.
        ours = std::min(ours, std::chrono::duration<double>(Clock::now() - start).count());
    }

    sqlite3* db = nullptr;
    sqlite3_open_v2((dir / "BASE.db").string().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // Prepared once outside the timed part, while our side builds and opens a new view for each
    // read; the ratio includes that difference.
    sqlite3_prepare_v2(db, "SELECT * FROM \"Base\" WHERE \"NUM\" = ? AND \"NUM\" <> 0", -1, &stmt, nullptr);
    double raw = 1e9;
    for (int i = 0; i < 2000; ++i) {
        numg = 1 + (numg * 7919) % Clients;
        const auto start = Clock::now();
        sqlite3_bind_int64(stmt, 1, numg);
        // Steps on until SQLite reports the end, so the search for a further match is part of the
        // time.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // Keeps the compiler from dropping the column reads, whose values are not used
                // otherwise.
                benchmark::DoNotOptimize(sqlite3_column_value(stmt, c));
            }
        }
        // Needed before the next bind, which SQLite refuses on a statement that has been stepped
        // and not reset.
        sqlite3_reset(stmt);
        raw = std::min(raw, std::chrono::duration<double>(Clock::now() - start).count());
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Both are the fastest single reads, not medians.
    results()["contract read"] = ours;
    results()["contract raw"] = raw;
}

// The contract run for real to its preview, against the pair list over a file of one page.
void contractPreview(benchmark::State& bench) {
    const std::filesystem::path dir = files().directory(Clients);
    const std::filesystem::path onePage = files().directory(8); // four pairs: one page
    double contract = 1e9;
    double single = 1e9;
    for (auto _ : bench) {
        // The contract report has no number passed to it by this call, so the client is set
        // beforehand: 50000, the middle of the file.
        store::setNumg(numbers::Decimal(Clients / 2));
        const bench::RunFigures c = bench::runForReal(reports::ReportContract, dir);
        const bench::RunFigures p = bench::runForReal(reports::ReportPodbor, onePage);
        // The comparison holds only between reports of one page each, so a change in the layout or
        // in the small file that adds a page stops the benchmark.
        if (c.pages != 1 || p.pages != 1) {
            bench.SkipWithError("a one-page report did not show one page");
            break;
        }
        contract = std::min(contract, c.toPreview);
        single = std::min(single, p.toPreview);
        // The benchmark's own table shows the whole contract run, while the goal printed by main()
        // uses the time to the preview.
        bench.SetIterationTime(c.whole);
    }
    results()["contract preview"] = contract;
    results()["one page preview"] = single;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when it is built. A value
    // already set by the caller is kept, so the windows can still be watched on a real screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    for (const char* name : {"queue list", "pair list"}) {
        benchmark::RegisterBenchmark((std::string("Report/") + name).c_str(), listReport, std::string(name))
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    // Without manual time or a fixed count the library chooses the iterations and times the whole
    // loop body; the figure printed by main() is the fastest read from contractLookup() itself.
    benchmark::RegisterBenchmark("Report/contract/ClientRead", contractLookup)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Report/contract/Preview", contractPreview)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    auto& r = results();
    std::printf("\n%d clients, %d pairs\n", Clients, Pairs);
    // These names must match the ones registered above, as they begin the keys in results(). A
    // report left out by a filter has no run figure and is passed over.
    for (const std::string name : {"queue list", "pair list"}) {
        if (!r.count(name + " run")) {
            continue;
        }
        std::printf("%s: %.0f pages; preview with its first page after %.3f s (goal <= 1 s); run %.3f s (cpu "
                    "%.3f), raw select and layout %.3f s (cpu %.3f), ratio %.2f (cpu %.2f; goal <= 3); peak "
                    "memory grew %.1f MB (goal < 100); medians of %d rounds\n",
                    name.c_str(), r[name + " pages"], r[name + " preview"], r[name + " run"], r[name + " run cpu"],
                    r[name + " raw"], r[name + " raw cpu"], r[name + " ratio"], r[name + " cpu ratio"],
                    r[name + " peak"], rounds);
    }
    if (r.count("contract read")) {
        std::printf("contract: client read %.1f us, raw keyed lookup %.1f us, ratio %.2f (goal <= 5)\n",
                    r["contract read"] * 1e6, r["contract raw"] * 1e6,
                    r["contract read"] / r["contract raw"]);
    }
    if (r.count("contract preview")) {
        std::printf(
            "contract preview after %.1f ms, a one-page pair list's after %.1f ms, ratio %.2f (goal <= 1, "
            "within the noise)\n",
            r["contract preview"] * 1e3, r["one page preview"] * 1e3,
            r["contract preview"] / r["one page preview"]);
    }
    benchmark::Shutdown();
    return 0;
}
