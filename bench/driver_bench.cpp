// Driver speed goals, each measured against its yardstick in the same run:
//  1. a whole key order read forward through File::next takes at most 1.3 times a raw
//     SQLite query over the same index, each with the same page cache and no locking;
//  2. a page of 30 records from the middle of a key order costs at most twice as much in a
//     file of 1,000,000 records as in one of 1,000.

#include "SizedDirectories.h"
#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "platform/driver/FileDeclaration.h"
#include "platform/text/Cp1251.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <string>

namespace {

using namespace fund::driver;

enum Field { NUM, NOM, PRENOM, KREDIT, DATA, PLOB };
enum Key { NUM_KEY, NOM_KEY };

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
        num.unique = true;
        num.primary = true;
        KeyDeclaration nom;
        nom.label = "NOM_KEY";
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
    std::mt19937 random(12345);
    File* files[] = {&file};
    for (int n = 1; n <= records; ++n) {
        if (n % 10000 == 1) {
            connection.beginTransaction(files, 10);
        }
        std::string nom;
        for (int s = 0; s < 4; ++s) {
            nom += syllables[random() % 12];
        }
        record.clear();
        record.setNumber(NUM, n);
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
    if (!connection.error().ok()) {
        std::fprintf(stderr, "cannot make the bench file: %s\n", connection.error().driverText.c_str());
        std::abort();
    }
}

fund::bench::SizedDirectories& files() {
    static fund::bench::SizedDirectories dirs("driver-bench", fill);
    return dirs;
}

// Records a second of each scan's fastest iteration (the least disturbed on a busy machine),
// for the ratios printed at the end.
std::map<std::string, double>& results() {
    static std::map<std::string, double> r;
    return r;
}

using Clock = std::chrono::steady_clock;

// This thread's processor seconds: a machine busy with other work moves them far less than
// the clock.
double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr int scanRecords = 100000;

void scanDriver(benchmark::State& state, const char* quickScan) {
    const std::filesystem::path dir = files().directory(scanRecords);
    Connection connection(dir);
    GenericRecord record(benchDeclaration());
    File file(connection, benchDeclaration(), record);
    file.open();
    file.sendCommand(quickScan);
    std::int64_t count = 0;
    double seconds = 1e9;
    double processor = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double startProcessor = processorSeconds();
        count = 0;
        file.setKeyOrder(NOM_KEY);
        for (file.next(); connection.errorCode() == 0; file.next()) {
            ++count;
            benchmark::DoNotOptimize(record.number(NUM));
        }
        seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - start).count());
        processor = std::min(processor, processorSeconds() - startProcessor);
    }
    if (count != scanRecords) {
        state.SkipWithError("scan did not read every record");
    }
    state.SetItemsProcessed(state.iterations() * count);
    results()[std::string("scan driver ") + quickScan] = static_cast<double>(count) / seconds;
    results()[std::string("processor driver ") + quickScan] = processor;
}

void scanRaw(benchmark::State& state) {
    const std::filesystem::path dir = files().directory(scanRecords);
    sqlite3* db = nullptr;
    // as the driver opens its files: no mutex, the same page cache
    sqlite3_open_v2((dir / "CLIENT.db").string().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid, _rev, NUM, NOM, PRENOM, KREDIT, DATA, PLOB, _ci_NOM FROM Client "
                       "WHERE (NOM <> '') ORDER BY _ci_NOM",
                       -1, &stmt, nullptr);
    std::int64_t count = 0;
    double seconds = 1e9;
    double processor = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double startProcessor = processorSeconds();
        count = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++count;
            // Every column the driver reads, each as its type.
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
        seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - start).count());
        processor = std::min(processor, processorSeconds() - startProcessor);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * count);
    results()["scan raw"] = static_cast<double>(count) / seconds;
    results()["processor raw"] = processor;
}

void middlePage(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::filesystem::path dir = files().directory(records);
    Connection connection(dir);
    GenericRecord record(benchDeclaration());
    File file(connection, benchDeclaration(), record);
    file.open();
    record.clear();
    record.setNumber(NUM, records / 2);
    file.get(NUM_KEY);
    const std::string middle = file.position(NOM_KEY);
    double total = 0;
    std::int64_t pages = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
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
    results()["page " + std::to_string(records)] = total / static_cast<double>(pages);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("ScanKeyOrder/Driver/QuickScanOn", scanDriver, "QUICKSCAN=on")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ScanKeyOrder/Driver/QuickScanOff", scanDriver, "QUICKSCAN=off")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ScanKeyOrder/RawSqlite", scanRaw)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MiddlePage30", middlePage)
        ->Arg(1000)
        ->Arg(1000000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    auto& r = results();
    if (r.count("scan raw") && r.count("scan driver QUICKSCAN=on")) {
        std::printf(
            "\nscan of %d records in key order: driver %.0f rec/s (QUICKSCAN=on), %.0f rec/s (off), raw "
            "%.0f rec/s\n  time driver/raw = %.2f (off: %.2f); goal <= 1.3\n",
            scanRecords, r["scan driver QUICKSCAN=on"], r["scan driver QUICKSCAN=off"], r["scan raw"],
            r["scan raw"] / r["scan driver QUICKSCAN=on"], r["scan raw"] / r["scan driver QUICKSCAN=off"]);
        std::printf("  processor time: driver %.1f ms, raw %.1f ms; ratio = %.2f\n",
                    r["processor driver QUICKSCAN=on"] * 1e3, r["processor raw"] * 1e3,
                    r["processor driver QUICKSCAN=on"] / r["processor raw"]);
    }
    if (r.count("page 1000") && r.count("page 1000000")) {
        std::printf(
            "page of 30 from the middle: %.1f us (1,000 records), %.1f us (1,000,000 records)\n  ratio "
            "= %.2f; goal <= 2\n",
            r["page 1000"] * 1e6, r["page 1000000"] * 1e6, r["page 1000000"] / r["page 1000"]);
    }
    benchmark::Shutdown();
    return 0;
}
