// What the change log costs, each measured against the same work without it in one run:
//  1. a form's save (read the client, change its credit, guarded rewrite) within 1.5x;
//  2. a pair matching run over 10,000 clients within 1.1x;
// and how large the log grows: the measured bytes per entry of each kind, scaled to
// 100,000 clients over ten years.

#include "MatchingData.h"
#include "SizedDirectories.h"
#include "queue/MatchPairs.h"
#include "store/Guarded.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using fund::store::FileId;
using fund::store::ThreadState;
using Clock = std::chrono::steady_clock;

constexpr int Clients = 10000;

fund::bench::SizedDirectories& queues() {
    static fund::bench::SizedDirectories dirs("journal", [](const fs::path& dir, int clients) {
        ThreadState state(dir);
        state.connection().setObserver(nullptr); // the generated queue itself is not measured
        fund::store::ProcedureFiles files(state, fund::store::Procedure::BrowseBase);
        std::mt19937 random(static_cast<unsigned>(clients));
        fund::testing::MatchingData::large(random, clients).write(state);
    });
    return dirs;
}

fs::path freshCopy(const std::string& name) {
    const fs::path original = queues().directory(Clients);
    const fs::path work = original.parent_path() / name;
    fs::remove_all(work);
    fs::create_directories(work);
    for (const auto& entry : fs::directory_iterator(original)) {
        fs::copy_file(entry.path(), work / entry.path().filename());
    }
    return work;
}

std::uintmax_t logSize(const fs::path& dir) {
    std::error_code ec;
    const auto size = fs::file_size(dir / "ZHURNAL.db", ec);
    return ec ? 0 : size;
}

// What the disk alone asks of the same work, in raw SQLite beside the data files: a one-row
// change committed in one file, and the same change with one 250-byte row in a second file
// in the same transaction. A transaction over two files needs SQLite's super-journal and the
// syncs of both files, whatever writes the rows.
class RawCommits {
public:
    explicit RawCommits(const fs::path& dir) {
        sqlite3_open((dir / "raw-main.db").c_str(), &m_db);
        exec("ATTACH '" + (dir / "raw-data.db").string() + "' AS d");
        exec("ATTACH '" + (dir / "raw-log.db").string() + "' AS l");
        exec("CREATE TABLE IF NOT EXISTS d.t(id INTEGER PRIMARY KEY, v INTEGER, pad TEXT)");
        exec("CREATE TABLE IF NOT EXISTS l.t(id INTEGER PRIMARY KEY, txt TEXT)");
        exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000) "
             "INSERT OR IGNORE INTO d.t SELECT x, 0, hex(randomblob(100)) FROM c");
    }
    ~RawCommits() { sqlite3_close(m_db); }
    RawCommits(const RawCommits&) = delete;
    RawCommits& operator=(const RawCommits&) = delete;

    double seconds(int count, bool withLog) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            const std::string id = std::to_string(1 + i * 37 % 10000);
            exec("BEGIN; UPDATE d.t SET v = v + 1 WHERE id = " + id + ";" +
                 (withLog ? " INSERT INTO l.t(txt) VALUES (hex(randomblob(125)));" : "") + " COMMIT");
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    void exec(const std::string& sql) { sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
    sqlite3* m_db = nullptr;
};

// One save as the client form makes it.
void save(ThreadState& state, int number, int credit) {
    state.BAS.clear();
    state.BAS.NUM = number;
    state.file(FileId::Base).get(fund::store::Base::NUM_KEY);
    state.file(FileId::Base).watch();
    state.BAS.KREDIT = credit;
    fund::store::GuardedRewrite(state, FileId::Base);
}

double savesSeconds(ThreadState& state, int first, int count) {
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        save(state, 1 + (first + i * 37) % Clients, 100000 + first + i);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FormSave(benchmark::State& bench) {
    const fs::path dir = freshCopy("saves");
    ThreadState state(dir);
    fund::store::ProcedureFiles files(state, fund::store::Procedure::UpdateBase);
    fund::store::ChangeLog& log = state.changeLog();
    double with = 0;
    double without = 0;
    int round = 0;
    constexpr int saves = 200;
    std::uintmax_t grown = 0;
    RawCommits raw(dir);
    double rawOne = 0;
    double rawTwo = 0;
    for (auto _ : bench) {
        // alternate, so the machine's noise falls on all alike
        state.connection().setObserver(nullptr);
        without += savesSeconds(state, round * saves, saves);
        rawOne += raw.seconds(saves, false);
        state.connection().setObserver(&log);
        const std::uintmax_t before = logSize(dir);
        with += savesSeconds(state, round * saves + 1, saves);
        grown += logSize(dir) - before;
        rawTwo += raw.seconds(saves, true);
        ++round;
    }
    const double ratio = with / without;
    const double floor = rawTwo / rawOne;
    bench.counters["ratio"] = ratio;
    bench.counters["raw_two_file_ratio"] = floor;
    bench.counters["bytes_per_rewrite"] = static_cast<double>(grown) / (round * saves);
    std::printf("form save: %.3f ms with the log, %.3f ms without; ratio = %.2f (goal <= 1.5); %.0f bytes "
                "of log per save\n",
                with * 1000 / (round * saves), without * 1000 / (round * saves), ratio,
                static_cast<double>(grown) / (round * saves));
    std::printf("  raw SQLite on the same disk: a commit over two files %.3f ms, over one %.3f ms; ratio = %.2f,\n"
                "  so the log's save is %.2fx what the disk itself asks for a change and its entry\n",
                rawTwo * 1000 / (round * saves), rawOne * 1000 / (round * saves), floor, ratio / floor);
}
BENCHMARK(BM_FormSave)->Iterations(5)->Unit(benchmark::kMillisecond);

// The processor time of this thread: on a busy machine it moves far less than the clock.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct RunTime {
    double wall = 0;
    double processor = 0;
};

RunTime matchingTime(bool logged) {
    const fs::path dir = freshCopy(logged ? "run-logged" : "run-plain");
    ThreadState state(dir);
    if (!logged) {
        state.connection().setObserver(nullptr);
    }
    fund::store::ProcedureFiles files(state, fund::store::Procedure::BrowseBase);
    if (logged) {
        state.changeLog().prepareWrite(); // a log that exists already, as after the first day
    }
    const auto start = Clock::now();
    const double processor = threadSeconds();
    fund::queue::MatchPairs(state);
    return {std::chrono::duration<double>(Clock::now() - start).count(), threadSeconds() - processor};
}

void BM_MatchingRun(benchmark::State& bench) {
    RunTime with;
    RunTime without;
    for (auto _ : bench) {
        const RunTime plain = matchingTime(false);
        const RunTime logged = matchingTime(true);
        without.wall += plain.wall;
        without.processor += plain.processor;
        with.wall += logged.wall;
        with.processor += logged.processor;
    }
    const double ratio = with.wall / without.wall;
    bench.counters["ratio"] = ratio;
    bench.counters["processor_ratio"] = with.processor / without.processor;
    const auto runs = static_cast<double>(bench.iterations());
    std::printf("pair matching over %d clients: %.1f ms with the log, %.1f ms without; ratio = %.3f (goal <= "
                "1.1);\n  processor time %.1f ms with, %.1f ms without; ratio = %.3f\n",
                Clients, with.wall * 1000 / runs, without.wall * 1000 / runs, ratio, with.processor * 1000 / runs,
                without.processor * 1000 / runs, with.processor / without.processor);
}
BENCHMARK(BM_MatchingRun)->Iterations(5)->Unit(benchmark::kMillisecond);

// Bytes per entry of each kind, measured on real files, then the estimate: 100,000 clients
// each added once and (say) deleted once, changed by a form 10 times in ten years, and
// about 3,000 matching runs (a dozen a week) of one summary entry each.
void BM_LogSize(benchmark::State& bench) {
    double perAdd = 0;
    double perRewrite = 0;
    double perRun = 0;
    for (auto _ : bench) {
        const fs::path dir = freshCopy("size");
        ThreadState state(dir);
        fund::store::ProcedureFiles files(state, fund::store::Procedure::BrowseBase);
        std::uintmax_t start = logSize(dir);
        fund::store::Base client;
        for (int i = 0; i < 1000; ++i) { // a new client with every field filled in
            client.clear();
            client.NUM = 90000 + i;
            client.KREDIT = 150000;
            client.SKREDIT = 120;
            client.SOCIAL = 2;
            client.KOLKOM = 2;
            client.ETAG = 4;
            (void)client.NOM.setUtf8("Константинопольская");
            (void)client.PRENOM.setUtf8("Александра");
            (void)client.PAPA.setUtf8("Владимировна");
            (void)client.REGION.setUtf8("Заречный");
            (void)client.VYDAN.setUtf8("ОВД Заречного района города Энска, отделение 2");
            (void)client.PROPISKA.setUtf8("г. Энск, ул. Первомайская, д. 14, кв. 27");
            (void)client.PASE.setUtf8("4512 345678");
            client.DATA = fund::dates::Date::fromDayNumber(80000);
            client.D_PASE = fund::dates::Date::fromDayNumber(78000);
            state.BAS = client;
            state.file(FileId::Base).add();
        }
        perAdd = static_cast<double>(logSize(dir) - start) / 1000;
        start = logSize(dir);
        savesSeconds(state, 0, 1000);
        perRewrite = static_cast<double>(logSize(dir) - start) / 1000;
        start = logSize(dir);
        fund::queue::MatchPairs(state);
        perRun = static_cast<double>(logSize(dir) - start);
    }
    constexpr double clients = 100000;
    const double estimate = clients * (2 * perAdd + 10 * perRewrite) + 3000 * perRun;
    bench.counters["MB_in_ten_years"] = estimate / 1e6;
    std::printf(
        "log size: %.0f bytes per new client, %.0f per form save, %.0f per pair run over %d clients;\n"
        "  100,000 clients over ten years (each added and deleted once, 10 saves each, 3,000 runs) "
        "= %.0f MB\n",
        perAdd, perRewrite, perRun, Clients, estimate / 1e6);
}
BENCHMARK(BM_LogSize)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
