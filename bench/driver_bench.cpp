// Driver speed goals, each measured against its yardstick in the same run:
//  1. a whole key order read forward through File::next takes at most 1.3 times a raw
//     SQLite query over the same index, each with the same page cache and no locking;
//  2. a page of 30 records from the middle of a key order costs at most twice as much in a
//     file of 1,000,000 records as in one of 1,000.

#include "PairedRuns.h"
#include "SizedDirectories.h"
#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "platform/driver/FileDeclaration.h"
#include "platform/driver/Schema.h"
#include "platform/text/Cp1251.h"

#include <algorithm>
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

namespace {

using namespace fund::driver;

// The values serve as positions in the fields list of benchDeclaration, so both must keep the same
// order: KREDIT is 3 and names the fourth entry there.
enum Field { NUM, NOM, PRENOM, KREDIT, DATA, PLOB };
// Positions in the declaration's keys list in the same way: NUM_KEY is 0 and NOM_KEY is 1.
enum Key { NUM_KEY, NOM_KEY };

// The lambda runs once, on the first call, and every record and file in this bench is then built
// from that one object.
const FileDeclaration& benchDeclaration() {
    static const FileDeclaration declaration = [] {
        FileDeclaration s;
        s.label = "Client";
        s.prefix = "CLI";
        s.diskName = "CLIENT";
        s.fields = {{"NUM", FieldType::Decimal, 7, 0},  {"NOM", FieldType::Text, 20, 0},
                    {"PRENOM", FieldType::Text, 20, 0}, {"KREDIT", FieldType::Decimal, 7, 0},
                    {"DATA", FieldType::Date, 0, 0},    {"PLOB", FieldType::Decimal, 5, 2}};
        KeyDeclaration num;
        num.label = "NUM_KEY";
        num.parts = {{NUM, false}};
        // fill numbers the records from 1 upwards without gaps, so NUM never repeats within a
        // file.
        num.unique = true;
        num.primary = true;
        KeyDeclaration nom;
        nom.label = "NOM_KEY";
        // This key has to accept duplicates: four syllables out of twelve make at most 20,736
        // different names, fewer than the 100,000 records of a scan.
        nom.parts = {{NOM, false}};
        s.keys = {num, nom};
        return s;
    }();
    return declaration;
}

// The files of one size, made on first use.
void fill(const std::filesystem::path& dir, int records) {
    static const char* syllables[] = {"ка", "ло", "ми", "ни", "ро", "са", "та", "ве", "ду", "жи", "Ив", "Пе"};
    Connection connection(dir);
    GenericRecord record(benchDeclaration());
    File file(connection, benchDeclaration(), record);
    file.create();
    file.open();
    // The fixed seed gives the same sequence of names and amounts on each run, so figures from
    // different runs rest on equal data.
    std::mt19937 random(12345);
    File* files[] = {&file};
    for (int n = 1; n <= records; ++n) {
        // Records are added in transactions of 10,000: one opens at 1, 10,001, 20,001 and so on,
        // and is committed at 10,000, 20,000 and so on. The last record also commits, which closes
        // a shorter batch, as in the file of 1,000.
        if (n % 10000 == 1) {
            connection.beginTransaction(files, 10);
        }
        std::string nom;
        for (int s = 0; s < 4; ++s) {
            nom += syllables[random() % 12];
        }
        record.clear();
        record.setNumber(NUM, n);
        // The conversion result is dereferenced without a test, which relies on the syllables
        // holding only letters that code page 1251 has.
        record.setText(NOM, *fund::text::toCp1251(nom));
        record.setText(PRENOM, *fund::text::toCp1251("Александр"));
        record.setNumber(KREDIT, random() % 100000);
        record.setNumber(DATA, 70000 + random() % 2000);
        record.setNumber(PLOB, random() % 20000);
        file.add();
        if (n % 10000 == 0 || n == records) {
            connection.commit();
        }
    }
    // Ending the process here keeps the benchmarks from timing a file that could not be filled.
    if (!connection.error().ok()) {
        std::fprintf(stderr, "cannot make the bench file: %s\n", connection.error().driverText.c_str());
        std::abort();
    }
}

// The object is made on the first call and kept for the whole run. It is handed fill, which makes
// the files for a given number of records.
fund::bench::SizedDirectories& files() {
    static fund::bench::SizedDirectories dirs("driver-bench", fill);
    return dirs;
}

// The figures printed at the end: the scans' paired figures and the page timings.
std::map<std::string, fund::bench::PairedFigures>& scans() {
    static std::map<std::string, fund::bench::PairedFigures> r;
    return r;
}
std::map<std::string, double>& results() {
    static std::map<std::string, double> r;
    return r;
}

using Clock = std::chrono::steady_clock;

constexpr int scanRecords = 100000;
constexpr int scanRounds = 31; // a neighbour's burst spoils a few rounds, not the median

// One whole key order read forward through the driver; the records read.
std::int64_t driverScan(Connection& connection, File& file, const GenericRecord& record) {
    std::int64_t count = 0;
    file.setKeyOrder(NOM_KEY);
    for (file.next(); connection.errorCode() == 0; file.next()) {
        ++count;
        benchmark::DoNotOptimize(record.number(NUM));
    }
    return count;
}

// The driver's own select of the whole key order when no record is held, taken from its
// schema: the same columns, the same index, the same order; its LIMIT bound to -1 (none).
const std::string& rawSql() {
    static const std::string sql =
        Schema(benchDeclaration()).selectStart("main", NOM_KEY, Direction::Forward, {}, true);
    return sql;
}

// How SQLite runs `sql`, as EXPLAIN QUERY PLAN words it, one step after another.
std::string planOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            plan += (plan.empty() ? "" : "; ") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        }
    }
    sqlite3_finalize(stmt);
    return plan;
}

std::string& rawPlan() {
    static std::string plan;
    return plan;
}

// The same rows straight from SQLite, every column the driver reads taken as its type.
std::int64_t rawScan(sqlite3_stmt* stmt) {
    std::int64_t count = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++count;
        for (int c : {0, 1, 2, 5, 6}) {
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
        }
        for (int c : {3, 4, 8}) {
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
        }
        benchmark::DoNotOptimize(sqlite3_column_double(stmt, 7));
    }
    sqlite3_reset(stmt);
    return count;
}

// The driver's scan and the raw one in turns, each with the same page cache (32 MB, every
// page of the file read once before the rounds) and no locking.
void scanAgainstRaw(benchmark::State& state, const char* quickScan) {
    const std::filesystem::path dir = files().directory(scanRecords);
    Connection connection(dir);
    GenericRecord record(benchDeclaration());
    File file(connection, benchDeclaration(), record);
    file.open();
    file.sendCommand(quickScan);
    sqlite3* db = nullptr;
    // as the driver opens its files: no mutex, the same page cache
    sqlite3_open_v2((dir / "CLIENT.db").string().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, rawSql().c_str(), -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, -1);
    rawPlan() = planOf(db, rawSql().c_str());
    // both warm: the first rounds then measure reading, not the disk
    driverScan(connection, file, record);
    rawScan(stmt);
    std::int64_t ours = 0;
    std::int64_t raw = 0;
    for (auto _ : state) {
        const fund::bench::PairedFigures f = fund::bench::pairedRuns(
            scanRounds, [&] { ours = driverScan(connection, file, record); }, [&] { raw = rawScan(stmt); });
        state.SetIterationTime(f.ours.wall);
        state.counters["ratio"] = f.ratio.wall;
        state.counters["cpu_ratio"] = f.ratio.cpu;
        scans()[quickScan] = f;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (ours != scanRecords || raw != scanRecords) {
        state.SkipWithError("a scan did not read every record");
    }
}

void middlePage(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::filesystem::path dir = files().directory(records);
    Connection connection(dir);
    GenericRecord record(benchDeclaration());
    File file(connection, benchDeclaration(), record);
    file.open();
    record.clear();
    // Numbers run from 1 to records, so this one exists: 500 in the small file, 500,000 in the
    // large one.
    record.setNumber(NUM, records / 2);
    file.get(NUM_KEY);
    // The record just fetched by number supplies a place in the name order. It is saved once, so
    // finding it is not timed.
    const std::string middle = file.position(NOM_KEY);
    double total = 0;
    std::int64_t pages = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Each page starts again from the saved place, and the cost of returning there counts as
        // part of the page.
        file.reset(middle);
        for (int i = 0; i < 30; ++i) {
            file.next();
            benchmark::DoNotOptimize(record.number(NUM));
        }
        total += std::chrono::duration<double>(Clock::now() - start).count();
        ++pages;
    }
    if (connection.errorCode() != 0) {
        state.SkipWithError("page read failed");
    }
    // A mean over all pages, unlike the scans, which keep their fastest pass.
    results()["page " + std::to_string(records)] = total / static_cast<double>(pages);
}

} // namespace

int main(int argc, char** argv) {
    for (const char* quickScan : {"QUICKSCAN=on", "QUICKSCAN=off"}) {
        benchmark::RegisterBenchmark((std::string("ScanKeyOrder/DriverAgainstRaw/") + quickScan).c_str(),
                                     scanAgainstRaw, quickScan)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("MiddlePage30", middlePage)
        ->Arg(1000)
        ->Arg(1000000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nscan of %d records in key order, driver against raw (medians of rounds taken in turns); "
                "goal: ours/raw <= 1.3 with QUICKSCAN=on\n"
                "both: the same file, 32 MB of page cache, no mutex, the same nine columns each taken as "
                "its type; raw: %s\n  plan: %s\n",
                scanRecords, rawSql().c_str(), rawPlan().c_str());
    for (const auto& [quickScan, f] : scans()) {
        std::printf("%-13s %s\n", quickScan.c_str(), fund::bench::describe(f).c_str());
    }
    auto& r = results();
    if (r.count("page 1000") && r.count("page 1000000")) {
        std::printf(
            "page of 30 from the middle: %.1f us (1,000 records), %.1f us (1,000,000 records)\n  ratio "
            "= %.2f; goal <= 2\n",
            r["page 1000"] * 1e6, r["page 1000000"] * 1e6, r["page 1000000"] / r["page 1000"]);
    }
    benchmark::Shutdown();
    return 0;
}
