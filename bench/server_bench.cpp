// The program on a PostgreSQL server against raw libpq doing the same work on the same server
// in the same run, over 100,000 clients, ours and raw in turns (bench/support/PairedRuns.h):
//  1. page actions of the client list (page down, page up, the locator seeking a typed
//     surname) within 3 times the raw keyset queries for the same pages;
//  2. a tab switch with the order's credit total worked out again (another workstation
//     changed a client), and one without a change, against the raw page and sum;
//  3. both matchings within 2 times a raw libpq program doing the same work in one
//     transaction, which leaves the same tables;
//  4. the queue list to its first preview page, and whole against a raw select of the same
//     rows laid out into the same pages.
// Without FUND_TEST_DATABASE it runs itself through scripts/with-test-server.sh, which starts
// a throwaway cluster for the run: build-rel/bench/server_bench is the whole command.

#include "MatchingData.h"
#include "OpenClientList.h"
#include "PairedRuns.h"
#include "ReportRuns.h"
#include "ServerRawMatching.h"
#include "platform/driver/ServerAddress.h"
#include "platform/driver/ServerSetup.h"
#include "platform/text/Cp1251.h"
#include "queue/MatchNewHousing.h"
#include "queue/MatchPairs.h"
#include "reports/Reports.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace fund;
namespace fs = std::filesystem;

constexpr int Clients = 100000;
constexpr int MatchingClients = 99999; // the most BAS:NUM numbers
constexpr int PageRows = 10;
constexpr int Pages = 20; // page actions a timed run makes
constexpr int Rounds = 7;
constexpr int SurnameTab = 2;

std::map<std::string, bench::PairedFigures>& results() {
    static std::map<std::string, bench::PairedFigures> r;
    return r;
}
std::map<std::string, std::string>& notes() {
    static std::map<std::string, std::string> n;
    return n;
}

// A working directory whose fund.ini names a schema of its own on the server, removed with it.
class ServerDirectory {
public:
    explicit ServerDirectory(const std::string& name) {
        dir = fs::temp_directory_path() / ("fund-server-bench-" + std::to_string(getpid())) / name;
        fs::create_directories(dir);
        address.url = std::getenv("FUND_TEST_DATABASE");
        address.schema = "bench_" + name;
        driver::dropServerSchema(address); // left by a run that was killed
        if (const std::string problem = driver::setUpServer(address, {}, {}); !problem.empty()) {
            std::fprintf(stderr, "cannot prepare the schema %s: %s\n", address.schema.c_str(), problem.c_str());
            std::abort();
        }
        std::ofstream(dir / driver::settingsFileName) << driver::settingsText(address);
    }
    ~ServerDirectory() {
        driver::dropServerSchema(address);
        fs::remove_all(dir);
        std::error_code ignored;
        fs::remove(dir.parent_path(), ignored); // once the last is gone
    }
    ServerDirectory(const ServerDirectory&) = delete;
    ServerDirectory& operator=(const ServerDirectory&) = delete;

    std::string table(const char* label) const { return "\"" + address.schema + "\".\"" + label + "\""; }

    fs::path dir;
    driver::ServerAddress address;
};

// The raw side's own connection to the server.
struct RawConnection {
    RawConnection() : conn(PQconnectdb(std::getenv("FUND_TEST_DATABASE"))) {
        if (PQstatus(conn) != CONNECTION_OK) {
            std::fprintf(stderr, "raw libpq: %s\n", PQerrorMessage(conn));
            std::abort();
        }
    }
    ~RawConnection() { PQfinish(conn); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void exec(const std::string& sql) const {
        PGresult* result = PQexec(conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "raw libpq: %s\n", PQerrorMessage(conn));
            std::abort();
        }
    }
    void prepare(const char* name, const std::string& sql) const {
        PQclear(PQprepare(conn, name, sql.c_str(), 0, nullptr));
    }
    // Runs a prepared statement and touches every value, as a list would; the rows.
    int rows(const char* name, const std::vector<std::string>& values, std::vector<std::string>* last = nullptr,
             std::vector<std::string>* first = nullptr) const {
        std::vector<const char*> parameters;
        parameters.reserve(values.size());
        for (const std::string& v : values) {
            parameters.push_back(v.c_str());
        }
        PGresult* result = PQexecPrepared(conn, name, static_cast<int>(parameters.size()), parameters.data(),
                                          nullptr, nullptr, 0);
        const int count = PQntuples(result);
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < PQnfields(result); ++c) {
                benchmark::DoNotOptimize(PQgetvalue(result, r, c));
            }
        }
        // the key and identity of the page's first and last rows, for the next keyset query
        const auto keyOf = [&](int r, std::vector<std::string>* into) {
            if (into != nullptr && count > 0) {
                *into = {PQgetvalue(result, r, PQfnumber(result, "\"_ci_NOM\"")), PQgetvalue(result, r, 0)};
            }
        };
        keyOf(count - 1, last);
        keyOf(0, first);
        PQclear(result);
        return count;
    }

    PGconn* conn;
};

// --- the client list's files

ServerDirectory& clientsDirectory() {
    static ServerDirectory d("clients");
    static const bool filled = (bench::fillClientList(d.dir, Clients), true);
    (void)filled;
    return d;
}

// --- page actions

// The raw keyset queries of the surname order, as the server's tables declare it.
void prepareSurnamePages(const RawConnection& raw, const ServerDirectory& d) {
    const std::string from = "SELECT * FROM " + d.table("Base") + " WHERE \"_held\" = '' AND \"NOM\" <> '' AND ";
    const std::string limit = " LIMIT " + std::to_string(PageRows);
    raw.prepare("top", "SELECT * FROM " + d.table("Base") +
                           " WHERE \"_held\" = '' AND \"NOM\" <> '' ORDER BY \"_ci_NOM\", \"_id\"" + limit);
    raw.prepare("down", from + "(\"_ci_NOM\", \"_id\") > ($1, $2) ORDER BY \"_ci_NOM\", \"_id\"" + limit);
    raw.prepare("up", from + "(\"_ci_NOM\", \"_id\") < ($1, $2) ORDER BY \"_ci_NOM\" DESC, \"_id\" DESC" + limit);
    raw.prepare("seek", from + "\"_ci_NOM\" >= $1 ORDER BY \"_ci_NOM\", \"_id\"" + limit);
}

void pageActions(benchmark::State& state) {
    const ServerDirectory& d = clientsDirectory();
    bench::OpenList list(d.dir, PageRows);
    std::int64_t now = 0;
    list.engine->setClock([&now] { return now; });
    list.selectTab(SurnameTab);
    const auto act = [&](ui::ListAction action) {
        list.engine->listEvent(ui::ListBoxEvent{action, 0, 0, 0});
        list.pump();
    };
    RawConnection raw;
    prepareSurnamePages(raw, d);
    std::vector<std::string> last;
    std::vector<std::string> first;
    bool shortPage = false;
    const auto rawDown = [&] {
        raw.rows("top", {}, &last);
        for (int p = 1; p < Pages; ++p) {
            shortPage |= raw.rows("down", last, &last, &first) != PageRows;
        }
    };
    const std::u32string typed = U"Ниро";
    const std::string typedUtf8 = "Ниро";
    for (auto _ : state) {
        // page down from the top, then back up from there
        results()["page down"] = bench::pairedRuns(
            Rounds,
            [&] {
                for (int p = 1; p < Pages; ++p) {
                    act(ui::ListAction::PageDown);
                }
            },
            rawDown,
            [&](bool ours) {
                if (ours) {
                    act(ui::ListAction::ScrollTop);
                }
            });
        results()["page up"] = bench::pairedRuns(
            Rounds,
            [&] {
                for (int p = 1; p < Pages; ++p) {
                    act(ui::ListAction::PageUp);
                }
            },
            [&] {
                for (int p = 1; p < Pages; ++p) {
                    // backwards: the page's first row comes last
                    shortPage |= raw.rows("up", first, &first) != PageRows;
                }
            },
            [&](bool ours) {
                if (ours) {
                    act(ui::ListAction::ScrollTop);
                    for (int p = 1; p < Pages; ++p) {
                        act(ui::ListAction::PageDown);
                    }
                } else {
                    rawDown();
                }
            });
        // the locator: one keyset page at each typed prefix, folded as the key is
        results()["seek"] = bench::pairedRuns(
            Rounds,
            [&] {
                for (const char32_t c : typed) {
                    now += 50;
                    list.engine->listEvent(ui::ListBoxEvent{ui::ListAction::AlertKey, 0, c, 0});
                    list.pump();
                }
            },
            [&] {
                for (std::size_t n = 2; n <= typedUtf8.size(); n += 2) { // two bytes a letter
                    shortPage |= raw.rows("seek", {text::foldUtf8(typedUtf8.substr(0, n))}) != PageRows;
                }
            },
            [&](bool ours) {
                if (ours) {
                    now += 10 * engines::BrowseEngine::locatorPauseMs; // a new word
                    act(ui::ListAction::ScrollTop);
                }
            });
        state.SetIterationTime(results()["page down"].ours.wall);
    }
    if (shortPage) {
        state.SkipWithError("a raw page came short");
    }
}

// --- tab switches with the orders' credit totals

struct Order {
    const char* condition;
    const char* orderBy;
};
// the six orders of the client list, from its first tab on
constexpr Order orders[] = {
    {"(\"KREDIT\" <> 0 OR \"SKREDIT\" <> 0 OR \"DATA\" <> 0 OR \"SOCIAL\" <> 0 OR \"SD\" <> 0)",
     "\"KREDIT\", \"SKREDIT\", \"DATA\", \"SOCIAL\", (-\"SD\"), \"_id\""},
    {"(\"NOM\" <> '')", "\"_ci_NOM\", \"_id\""},
    {"(\"KREDIT\" <> 0)", "\"KREDIT\", \"_id\""},
    {"(\"SKREDIT\" <> 0)", "\"SKREDIT\", \"_id\""},
    {"(\"DATA\" <> 0)", "\"DATA\", \"_id\""},
    {"(\"NUM\" <> 0)", "\"NUM\", \"_id\""},
};
constexpr int Orders = 6;

void tabSwitches(benchmark::State& state) {
    const ServerDirectory& d = clientsDirectory();
    bench::OpenList list(d.dir, PageRows);
    for (int tab = 1; tab <= Orders; ++tab) {
        list.selectTab(tab % Orders + 1); // each order's first visit works out its total: not timed here
    }
    bench::OtherStation other(d.dir);
    RawConnection raw;
    for (int o = 0; o < Orders; ++o) {
        const std::string where = " FROM " + d.table("Base") + " WHERE \"_held\" = '' AND " + orders[o].condition;
        raw.prepare(("page" + std::to_string(o)).c_str(), "SELECT *" + where + " ORDER BY " + orders[o].orderBy +
                                                               " LIMIT " + std::to_string(PageRows));
        raw.prepare(("sum" + std::to_string(o)).c_str(), "SELECT coalesce(sum(\"KREDIT\"), 0)" + where);
    }
    bool shortPage = false;
    const auto rawOrder = [&](int o) {
        shortPage |= raw.rows(("page" + std::to_string(o)).c_str(), {}) != PageRows;
        raw.rows(("sum" + std::to_string(o)).c_str(), {});
    };
    int oursTab = 0; // the order each side's next run shows
    int rawTab = 0;
    for (auto _ : state) {
        const int before = list.balance->totalsComputed();
        results()["tab switch"] = bench::pairedRuns(
            Rounds,
            [&] {
                for (int tab = 1; tab <= Orders; ++tab) {
                    list.selectTab(tab % Orders + 1);
                }
            },
            [&] {
                for (int o = 0; o < Orders; ++o) {
                    rawOrder((o + 1) % Orders);
                }
            });
        notes()["tab switch"] =
            "totals worked out " + std::to_string(list.balance->totalsComputed() - before) + " (goal 0)";
        // one order a run, another workstation's change before each
        const int changedBefore = list.balance->totalsComputed();
        results()["tab switch after a change"] = bench::pairedRuns(
            Orders * Rounds, [&] { list.selectTab(oursTab + 1); }, [&] { rawOrder(rawTab); },
            [&](bool ours) {
                other.touch();
                int& tab = ours ? oursTab : rawTab;
                tab = (tab + 1) % Orders;
            });
        notes()["tab switch after a change"] =
            "totals worked out " + std::to_string(list.balance->totalsComputed() - changedBefore) + " of " +
            std::to_string(Orders * Rounds) + " switches";
        state.SetIterationTime(results()["tab switch"].ours.wall);
    }
    if (shortPage) {
        state.SkipWithError("a raw page came short");
    }
}

// --- matchings

// The generated queue once, and each run's schema filled anew from it by the server itself.
class MatchingTables {
public:
    MatchingTables() : m_template("matching"), m_ours("ours"), m_raw("raw") {
        {
            store::ThreadState state(m_template.dir);
            state.connection().setObserver(nullptr); // the generated queue itself is not logged
            store::ProcedureFiles files(state, store::Procedure::BrowseBase);
            std::mt19937 random(static_cast<unsigned>(MatchingClients));
            testing::MatchingData::large(random, MatchingClients).write(state);
        }
        for (const ServerDirectory* d : {&m_ours, &m_raw}) {
            store::ThreadState state(d->dir); // the tables made
            store::ProcedureFiles files(state, store::Procedure::BrowseBase);
        }
    }

    const ServerDirectory& ours() const { return m_ours; }
    const ServerDirectory& raw() const { return m_raw; }

    // The template's records in `target`, identities and all, its sequences past them.
    void refill(const ServerDirectory& target) const {
        std::string sql = "BEGIN";
        for (const char* label : {"Base", "Podbor", "Novoe", "Variant"}) {
            const std::string table = target.table(label);
            sql += "; TRUNCATE " + table + "; INSERT INTO " + table + " SELECT * FROM " + m_template.table(label) +
                   "; SELECT setval(pg_get_serial_sequence('" + table + "', '_id'), coalesce(max(\"_id\"), 0) + 1, "
                   "false) FROM " + table;
        }
        m_connection.exec(sql + "; COMMIT; ANALYZE");
    }

private:
    ServerDirectory m_template;
    ServerDirectory m_ours;
    ServerDirectory m_raw;
    RawConnection m_connection;
};

MatchingTables& matchingTables() {
    static MatchingTables tables;
    return tables;
}

using Run = int (*)(store::ThreadState&);
using RawRun = int (*)(PGconn*, const std::string&);

void matching(benchmark::State& state, const std::string& name, Run run, RawRun rawRun) {
    const MatchingTables& tables = matchingTables();
    RawConnection raw;
    std::unique_ptr<store::ThreadState> thread;
    std::unique_ptr<store::ProcedureFiles> files;
    bool failed = false;
    for (auto _ : state) {
        results()[name] = bench::pairedRuns(
            Rounds, [&] { failed |= run(*thread) != 0; },
            [&] { failed |= rawRun(raw.conn, tables.raw().address.schema) != 0; },
            [&](bool ours) {
                if (ours) {
                    files.reset();
                    thread.reset();
                }
                tables.refill(ours ? tables.ours() : tables.raw());
                if (ours) { // opened before the clock starts, as the client list has them open
                    thread = std::make_unique<store::ThreadState>(tables.ours().dir);
                    files = std::make_unique<store::ProcedureFiles>(*thread, store::Procedure::BrowseBase);
                    thread->changeLog().prepareWrite();
                }
            });
        state.SetIterationTime(results()[name].ours.wall);
    }
    // the last runs of both began from the same tables: the yardstick counts only if it did the same work
    store::ThreadState theirs(tables.raw().dir);
    store::ProcedureFiles theirFiles(theirs, store::Procedure::BrowseBase);
    const std::string difference =
        testing::firstDifference(testing::MatchingData::read(*thread), testing::MatchingData::read(theirs));
    files.reset();
    thread.reset();
    if (failed) {
        state.SkipWithError("a run failed");
    } else if (!difference.empty()) {
        std::fprintf(stderr, "%s: the raw run differs from the program's: %s\n", name.c_str(), difference.c_str());
        state.SkipWithError("the raw run left other tables");
    }
}

// --- the queue list

void queueReport(benchmark::State& state) {
    const ServerDirectory& d = clientsDirectory();
    const reports::ReportDefinition definition = reports::queueReport();
    RawConnection raw;
    std::vector<double> toPreview;
    int pages = 0;
    int rawPages = 0;
    for (auto _ : state) {
        results()["queue list"] = bench::pairedRuns(
            Rounds,
            [&] {
                const bench::RunFigures run = bench::runForReal(reports::ReportQueue, d.dir);
                toPreview.push_back(run.toPreview);
                pages = run.pages;
            },
            [&] {
                store::ThreadState buffers(d.dir);
                PGresult* result = nullptr;
                int row = -1;
                const bench::RawColumns columns{
                    [&](int c) {
                        return std::string_view(PQgetvalue(result, row, c),
                                                static_cast<std::size_t>(PQgetlength(result, row, c)));
                    },
                    [&](int c) { return std::strtod(PQgetvalue(result, row, c), nullptr); }};
                rawPages = bench::layOutRows(
                    definition, buffers,
                    [&](const std::string& names, const std::string&) {
                        result = PQexec(raw.conn, ("SELECT " + names + " FROM " + d.table("Base") +
                                                   " WHERE \"_held\" = '' AND " + orders[0].condition +
                                                   " ORDER BY " + orders[0].orderBy)
                                                      .c_str());
                    },
                    [&] { return ++row < PQntuples(result); }, columns);
                PQclear(result);
            });
        state.SetIterationTime(results()["queue list"].ours.wall);
    }
    notes()["queue list"] = std::to_string(pages) + " pages, the preview with its first page after " +
                            std::to_string(bench::median(toPreview)) + " s";
    if (pages != rawPages || pages == 0) {
        state.SkipWithError("the report and its yardstick made different pages");
    }
}

// Without a server given, the whole run again through the script that starts a throwaway one.
int runWithTestServer(char** argv) {
    const std::string script = FUND_SOURCE_DIR "/scripts/with-test-server.sh";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> args = {const_cast<char*>(script.c_str()), const_cast<char*>(self.c_str())};
    for (char** a = argv + 1; *a != nullptr; ++a) {
        args.push_back(*a);
    }
    args.push_back(nullptr);
    execv(script.c_str(), args.data());
    std::perror(script.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("FUND_TEST_DATABASE") == nullptr) {
        return runWithTestServer(argv);
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    const auto once = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    once(benchmark::RegisterBenchmark("Server/PageActions", pageActions));
    once(benchmark::RegisterBenchmark("Server/TabSwitches", tabSwitches));
    once(benchmark::RegisterBenchmark("Server/MatchPairs", matching, std::string("pairs"), static_cast<Run>(queue::MatchPairs),
                                      bench::RawServerMatchPairs));
    once(benchmark::RegisterBenchmark("Server/MatchNewHousing", matching, std::string("new housing"),
                                      static_cast<Run>(queue::MatchNewHousing), bench::RawServerMatchNewHousing));
    once(benchmark::RegisterBenchmark("Server/QueueList", queueReport));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n%d clients on a PostgreSQL server (%d for the matchings), ours against raw libpq, medians of the "
                "rounds; goals: page actions <= 3, matchings <= 2\n",
                Clients, MatchingClients);
    const std::pair<const char*, const char*> figures[] = {
        {"page down", "19 pages of 10 in the surname order"},
        {"page up", "19 pages back"},
        {"seek", "the locator typing a surname of 4 letters"},
        {"tab switch", "the six orders, their totals kept"},
        {"tab switch after a change", "one order, its total worked out again"},
        {"pairs", "the pair matching"},
        {"new housing", "the new-housing matching"},
        {"queue list", "the queue list, whole"},
    };
    for (const auto& [key, what] : figures) {
        if (results().count(key)) {
            std::printf("%-26s %s: %s%s%s\n", key, what, bench::describe(results()[key]).c_str(),
                        notes().count(key) ? "; " : "", notes().count(key) ? notes()[key].c_str() : "");
        }
    }
    benchmark::Shutdown();
    return 0;
}
