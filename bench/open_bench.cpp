// Opening a client file of 100,000 clients, its structure checked, stays well under a
// second: the driver's open (attach, layout and keys compared, quick_check within its time
// budget) against a raw SQLite open and read of the schema, in the same run.
// Each opening follows a commit by another connection, so no earlier check is trusted.

#include "SizedDirectories.h"
#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>

namespace {

using namespace fund;

constexpr int Clients = 99999; // every client number the file's field holds

// Records are committed in batches of 10,000: a transaction begins at 1, 10001, 20001 and so on
// and ends at 10000, 20000 and so on.
void fill(const std::filesystem::path& dir, int clients) {
    store::ThreadState state(dir);
    store::ProcedureFiles files(state, store::Procedure::ReportQueue);
    driver::File& base = state.file(store::FileId::Base);
    driver::File* both[] = {&base};
    std::mt19937 random(7);
    for (int n = 1; n <= clients; ++n) {
        if (n % 10000 == 1) {
            state.connection().beginTransaction(both, 10);
        }
        state.BAS.clear();
        state.BAS.NUM = n;
        (void)state.BAS.NOM.setUtf8("Клиент" + std::to_string(random() % 5000));
        (void)state.BAS.PRENOM.setUtf8("Александр");
        (void)state.BAS.PROPISKA.setUtf8("ул. Ленина, д. " + std::to_string(n % 200));
        state.BAS.KREDIT = static_cast<std::int64_t>(random() % 1000000);
        state.BAS.SKREDIT = static_cast<std::int64_t>(random() % 240);
        base.add();
        // The second condition closes the last batch when it is not full. With 99,999 clients that
        // batch runs from 90001 to 99999 and would otherwise stay uncommitted.
        if (n % 10000 == 0 || n == clients) {
            state.connection().commit();
        }
    }
    if (!state.error().ok()) {
        std::fprintf(stderr, "cannot make the bench file: %s\n", state.error().driverText.c_str());
        std::abort();
    }
}

bench::SizedDirectories& dirs() {
    static bench::SizedDirectories d("open-bench", fill);
    return d;
}

// Mean seconds of one opening, under "driver" and "raw", kept for the line main prints after the
// benchmarks.
std::map<std::string, double>& seconds() {
    static std::map<std::string, double> s;
    return s;
}

// A commit of another connection: the file's change counter moves.
void touch(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // No transaction is open, so the statement commits by itself. It changes a single record,
    // which is enough to make the file differ from what an earlier opening saw.
    sqlite3_exec(db, "UPDATE Base SET _rev = _rev + 1 WHERE NUM = 1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Reads back the counter "s", so the caller must set it first.
void record(benchmark::State& state, const char* name) {
    seconds()[name] = state.counters["s"].value;
}

// Measures the same opening again and again on one thread state. The commit before it, the error
// check and the closing are kept out of the timing, and the file is closed each time so that the
// next round really opens it.
void DriverOpen(benchmark::State& state) {
    const std::filesystem::path dir = dirs().directory(Clients);
    store::ThreadState thread(dir);
    driver::File& base = thread.file(store::FileId::Base);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        touch(dir / "BASE.db");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        base.open(driver::ReadWriteDenyNone);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!thread.error().ok()) {
            state.SkipWithError("open failed");
        }
        base.close();
        state.ResumeTiming();
    }
    // The mean is taken from the separate total, which covers just the open call and none of the
    // library's pausing and resuming.
    state.counters["s"] = total / static_cast<double>(state.iterations());
    record(state, "driver");
}

void RawOpen(benchmark::State& state) {
    const std::filesystem::path file = dirs().directory(Clients) / "BASE.db";
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        touch(file);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // SQLite does not read the database when it opens it. This query makes it read the file
        // and load the schema, without which hardly any work would be measured.
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        // The total stops before the connection is closed, so the raw figure main prints covers
        // opening and reading the schema. The library's own time for this benchmark includes the
        // close.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sqlite3_close(db);
    }
    state.counters["s"] = total / static_cast<double>(state.iterations());
    record(state, "raw");
}

// The iteration count is fixed, so the commits made by touch stay few and both means rest on ten
// openings.
BENCHMARK(DriverOpen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(RawOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto& s = seconds();
    // at() throws on a missing key, so the line is printed only when neither benchmark was
    // filtered out.
    if (s.count("driver") != 0 && s.count("raw") != 0) {
        std::printf("opening a file of %d clients: %.1f ms (goal: well under 1000 ms); %.0f times a raw "
                    "open and schema read (%.2f ms)\n",
                    Clients, s.at("driver") * 1e3, s.at("driver") / s.at("raw"), s.at("raw") * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
