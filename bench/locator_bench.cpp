// Locator speed goal, measured against its yardstick in the same run: typing a surname
// ("Мор") in the surname order and a number (700000) in the credit order of the client list
// takes at most twice the raw SQLite keyset queries for one page at each typed prefix, on a
// file of 1,000,000 clients. It prints the ratio.

#include "BenchStandIns.h"
#include "ClientFiles.h"
#include "SizedDirectories.h"
#include "engines/BrowseEngine.h"
#include "platform/text/Cp1251.h"
#include "queue/BrowseBase.h"
#include "queue/CreditBalance.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using namespace fund;
using Clock = std::chrono::steady_clock;

constexpr int PageRows = 10;
constexpr int Clients = 1000000;
constexpr int SurnameTab = 2;
constexpr int CreditTab = 3;

// The beginnings include "Мо", the first two letters of the typed surname, so the search for "Мор"
// lands among names that are close to it.
std::string surnameOf(std::mt19937& random) {
    static const char* first[] = {"Мо", "Ло", "Ми", "Ни", "Ро", "Са", "Та", "Ве", "Ду", "Жи", "Ив", "Пе"};
    return fund::testing::madeUpSurname(random, first, 3);
}

// The random seed is fixed, so the figures of separate runs compare. Credits fall between 100,000
// and 2,999,999: the typed numbers 7, 70, ... 70000 are below the smallest one and start at the
// first row, and just the full 700000 lands inside the data.
void fill(const std::filesystem::path& dir, int clients) {
    const std::string error = fund::testing::makeClientFiles(dir, clients, 4321, [](store::Base& b, std::mt19937& random) {
        b.NOM.setBytes(surnameOf(random));
        (void)b.KREDIT.assign(static_cast<std::int64_t>(100000 + random() % 2900000));
        (void)b.SKREDIT.assign(static_cast<std::int64_t>(12 + random() % 229));
    });
    if (!error.empty()) {
        std::fprintf(stderr, "cannot make the bench files: %s\n", error.c_str());
        std::abort();
    }
}

// The object is made on the first call and shared from then on, so the typed and the raw benchmark
// measure the same files.
bench::SizedDirectories& files() {
    static bench::SizedDirectories dirs("locator-bench", fill);
    return dirs;
}

// Mean seconds of one typed word, under keys such as "ours surname" and "raw number". The two
// benchmarks write them and main pairs them up by the word's name.
std::map<std::string, double>& results() {
    static std::map<std::string, double> r;
    return r;
}

struct Word {
    const char* name;
    int tab;
    std::u32string typed; // as the keys give it
    const char* utf8;     // the same, for the raw query
};

const Word words[] = {{"surname", SurnameTab, U"Мор", "Мор"}, {"number", CreditTab, U"700000", "700000"}};

// The client list on its window's definition, against stand-ins, typing each word as one.
void typeWord(benchmark::State& bench) {
    // The argument is the index into the table of words that main registered with Arg.
    const Word& word = words[bench.range(0)];
    store::ThreadState state(files().directory(Clients));
    auto balance = std::make_shared<queue::CreditBalance>();
    balance->readFund(state);
    bench::BenchListBox list{PageRows};
    bench::BenchHost host;
    engines::BrowseEngine engine(state, queue::BrowseBaseDeclaration(balance).definition, list, host);
    // The engine gets its time from this counter through the callback, so the pauses between keys
    // cost no real time and do not enter the measurement.
    std::int64_t now = 0;
    engine.setClock([&now] { return now; });
    const auto pump = [&] {
        while (!list.posted.empty()) {
            // The event is copied and taken off the queue before the engine sees it, since
            // handling one may post others. The loop goes on until those are handled too.
            const ui::ListBoxEvent event = list.posted.front();
            list.posted.pop_front();
            engine.listEvent(event);
        }
    };
    engine.openWindow();
    // The tab is set first and the sheet event sent after it, so the engine finds the new order
    // when it is told of the change. Opening and switching come before the timed loop.
    host.tab = word.tab;
    engine.sheetEvent();
    pump();
    double total = 0;
    std::int64_t count = 0;
    for (auto _ : bench) {
        now += 10 * engines::BrowseEngine::locatorPauseMs; // a new word
        const auto start = Clock::now();
        for (const char32_t c : word.typed) {
            // Keys of one word come 50 apart on the engine's clock. Without the larger jump above,
            // the "М" of the second iteration would follow the "р" of the first by the same 50,
            // like a fourth letter of one word.
            now += 50;
            engine.listEvent(ui::ListBoxEvent{ui::ListAction::AlertKey, 0, c, 0});
            pump();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        bench.SetIterationTime(seconds);
        total += seconds;
        ++count;
    }
    // The library may call this function several times with growing iteration counts. Each call
    // overwrites the entry, so the figure printed is the mean of the last call.
    results()[std::string("ours ") + word.name] = total / static_cast<double>(count);
}

// The yardstick: one keyset page at each prefix of the word, straight from SQLite (the index
// conditions and orders of the data file schema).
void rawKeyset(benchmark::State& bench) {
    const Word& word = words[bench.range(0)];
    sqlite3* db = nullptr;
    sqlite3_open_v2((files().directory(Clients) / "BASE.db").string().c_str(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    // A negative cache size is counted in KiB, so this is a cache of 32 MiB.
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    const bool surname = word.tab == SurnameTab;
    // Equal surnames or credits are ordered by rowid, which makes the page definite. The selection
    // takes all columns, so a whole record is read for each row, not just its key.
    const std::string sql = surname
                                ? "SELECT rowid, * FROM \"Base\" WHERE \"NOM\" <> '' AND \"_ci_NOM\" >= ?1 "
                                  "ORDER BY \"_ci_NOM\", rowid LIMIT " +
                                      std::to_string(PageRows)
                                : "SELECT rowid, * FROM \"Base\" WHERE \"KREDIT\" <> 0 AND \"KREDIT\" >= ?1 "
                                  "ORDER BY \"KREDIT\", rowid LIMIT " +
                                      std::to_string(PageRows);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    // the prefixes as typed: "М", "МО", "МОР" (the folded copy is upper case); 7, 70, ... 700000
    std::vector<std::string> texts;
    std::vector<std::int64_t> numbers;
    const std::string bytes = *text::toCp1251(word.utf8); // one byte a character
    for (std::size_t n = 1; n <= bytes.size(); ++n) {
        texts.push_back(text::fromCp1251(text::fold(bytes.substr(0, n))));
        // Both vectors get an entry for each prefix and share one index. For the surname a 0 fills
        // the place, because std::stoll throws on text that does not begin with a number.
        numbers.push_back(surname ? 0 : std::stoll(bytes.substr(0, n)));
    }
    double total = 0;
    std::int64_t count = 0;
    for (auto _ : bench) {
        const auto start = Clock::now();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (surname) {
                // SQLITE_STATIC tells SQLite not to copy the text. That holds here because the
                // vector is not changed after it is filled and lives until the statement is
                // finalized.
                sqlite3_bind_text(stmt, 1, texts[i].c_str(), -1, SQLITE_STATIC);
            } else {
                sqlite3_bind_int64(stmt, 1, numbers[i]);
            }
            int rows = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                ++rows;
                for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
                    benchmark::DoNotOptimize(sqlite3_column_value(stmt, column));
                }
            }
            // A statement that has been stepped must be reset before the next prefix can be bound
            // to it.
            sqlite3_reset(stmt);
            // A short page is less work and would spoil the ratio. A statement that could not be
            // prepared ends here as well, since stepping it yields no rows.
            if (rows != PageRows) {
                bench.SkipWithError("the raw page came short");
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        bench.SetIterationTime(seconds);
        total += seconds;
        ++count;
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    results()[std::string("raw ") + word.name] = total / static_cast<double>(count);
}

} // namespace

int main(int argc, char** argv) {
    for (int w = 0; w < 2; ++w) {
        const std::string name = words[w].name;
        benchmark::RegisterBenchmark(("Locator/Typed/" + name).c_str(), typeWord)
            ->Arg(w)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Locator/RawKeyset/" + name).c_str(), rawKeyset)
            ->Arg(w)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto& r = results();
    std::printf("\n%d clients, a page of %d; one keyset page per typed prefix; goal: ours/raw <= 2\n",
                Clients, PageRows);
    for (const Word& word : words) {
        const std::string name = word.name;
        // A benchmark filter on the command line can leave out either side, and then there is no
        // ratio to print. The test uses count because operator[] would insert a zero.
        if (r.count("ours " + name) && r.count("raw " + name)) {
            std::printf("%-8s ours %8.3f ms, raw %8.3f ms, ours/raw %.2f\n", word.name,
                        r["ours " + name] * 1e3, r["raw " + name] * 1e3,
                        r["ours " + name] / r["raw " + name]);
        }
    }
    benchmark::Shutdown();
    return 0;
}
