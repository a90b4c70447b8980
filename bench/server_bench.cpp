// The driver on a PostgreSQL server against raw libpq doing the same work on the same server
// in the same run: a page of 30 records from the middle of a key order of 100,000 records,
// read through File::setKeyValue and next(), against the one keyset query that returns the
// same rows. The goal is at most three times raw libpq. The server is FUND_TEST_DATABASE:
//   scripts/with-test-server.sh build-bench/bench/server_bench

#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "platform/driver/FileDeclaration.h"
#include "platform/driver/ServerAddress.h"
#include "platform/driver/ServerSetup.h"
#include "platform/text/Cp1251.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <libpq-fe.h>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace fund::driver;

enum Field { NUM, NOM, KREDIT };
enum Key { NUM_KEY, NOM_KEY };
constexpr int records = 100000;
constexpr int pageRows = 30;

const FileDeclaration& benchDeclaration() {
    static const FileDeclaration declaration = [] {
        FileDeclaration s;
        s.label = "Client";
        s.prefix = "CLI";
        s.diskName = "CLIENT";
        s.fields = {{"NUM", FieldType::Decimal, 7, 0},
                    {"NOM", FieldType::Text, 20, 0},
                    {"KREDIT", FieldType::Decimal, 7, 0}};
        KeyDeclaration num;
        num.label = "NUM_KEY";
        num.parts = {{NUM, false}};
        num.unique = true;
        KeyDeclaration nom;
        nom.label = "NOM_KEY";
        nom.parts = {{NOM, false}};
        s.keys = {num, nom};
        return s;
    }();
    return declaration;
}

std::string surname(int n) {
    static const char* syllables[] = {"ка", "ло", "ми", "ни", "ро", "са", "та", "ве", "ду", "жи"};
    std::string s = "Ив";
    for (int i = 0; i < 4; ++i, n /= 10) {
        s += syllables[n % 10];
    }
    return s;
}

// A working directory whose fund.ini names a fresh schema filled with the records once.
struct Fixture {
    Fixture() {
        const char* url = std::getenv("FUND_TEST_DATABASE");
        if (url == nullptr) {
            return;
        }
        dir = std::filesystem::temp_directory_path() / ("fund-server-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        address.url = url;
        address.schema = "bench_" + std::to_string(getpid());
        setUpServer(address, {}, {});
        std::ofstream(dir / settingsFileName) << settingsText(address);
        Connection connection(dir);
        GenericRecord record(benchDeclaration());
        File file(connection, benchDeclaration(), record);
        file.create();
        file.open();
        File* files[] = {&file};
        connection.beginTransaction(files, 10);
        for (int n = 1; n <= records; ++n) {
            record.clear();
            record.setNumber(NUM, n);
            record.setText(NOM, *fund::text::toCp1251(surname(n * 7919 % records)));
            record.setNumber(KREDIT, n % 1000);
            file.add();
        }
        connection.commit();
        ready = connection.error().ok();
    }
    ~Fixture() {
        if (!dir.empty()) {
            dropServerSchema(address);
            std::filesystem::remove_all(dir);
        }
    }
    std::filesystem::path dir;
    ServerAddress address;
    bool ready = false;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double oursSeconds = 0;
double rawSeconds = 0;

void BM_PageInKeyOrder(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no server: run through scripts/with-test-server.sh");
        return;
    }
    Connection connection(f.dir);
    GenericRecord record(benchDeclaration());
    File file(connection, benchDeclaration(), record);
    file.open();
    file.sendCommand("READAHEAD=30");
    std::mt19937 random(1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        record.clear();
        record.setText(NOM, *fund::text::toCp1251(surname(static_cast<int>(random() % records))));
        file.setKeyValue(NOM_KEY);
        for (int i = 0; i < pageRows; ++i) {
            file.next();
        }
        benchmark::DoNotOptimize(record.number(NUM));
    }
    oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  static_cast<double>(state.iterations());
}

void BM_PageInKeyOrderRawLibpq(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no server");
        return;
    }
    PGconn* conn = PQconnectdb(f.address.url.c_str());
    const std::string table = "\"" + f.address.schema + "\".\"Client\"";
    PGresult* prepared =
        PQprepare(conn, "page",
                  ("SELECT \"_id\", \"_rev\", \"NUM\", \"NOM\", \"KREDIT\", \"_ci_NOM\" FROM " + table +
                   " WHERE (\"_ci_NOM\", \"_id\") >= ($1, $2) AND \"_held\" = '' AND \"NOM\" <> '' "
                   "ORDER BY \"_ci_NOM\", \"_id\" LIMIT 30")
                      .c_str(),
                  0, nullptr);
    PQclear(prepared);
    std::mt19937 random(1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::string from = fund::text::foldUtf8(surname(static_cast<int>(random() % records)));
        const char* values[] = {from.c_str(), "-9223372036854775808"};
        PGresult* result = PQexecPrepared(conn, "page", 2, values, nullptr, nullptr, 0);
        for (int r = 0; r < PQntuples(result); ++r) {
            benchmark::DoNotOptimize(std::atoll(PQgetvalue(result, r, 2)));
        }
        PQclear(result);
    }
    rawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                 static_cast<double>(state.iterations());
    PQfinish(conn);
    if (oursSeconds > 0) {
        std::printf("page of %d in key order over %d records: ours %.1f us, raw libpq %.1f us, ratio %.2f "
                    "(goal at most 3)\n",
                    pageRows, records, oursSeconds * 1e6, rawSeconds * 1e6, oursSeconds / rawSeconds);
    }
}

BENCHMARK(BM_PageInKeyOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageInKeyOrderRawLibpq)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
