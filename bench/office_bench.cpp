// Saving the client list to a spreadsheet, measured against its yardstick in the same run:
// 100,000 clients in the queue order through the list's rows (the engine's walk of the current order, typed
// cells, the export run) into .xlsx and .csv take at most 1.5 times reading the same rows
// straight from SQLite and writing them directly with libxlsxwriter and stdio.

#include "BenchStandIns.h"
#include "PairedRuns.h"
#include "SizedDirectories.h"
#include "engines/BrowseEngine.h"
#include "office/ExportRun.h"
#include "office/ListRows.h"
#include "platform/text/Cp1251.h"
#include "queue/BrowseBase.h"
#include "queue/CreditBalance.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <sqlite3.h>
#include <xlsxwriter.h>

namespace {

using namespace fund;
using Clock = std::chrono::steady_clock;

constexpr int Clients = 100000;
constexpr int QueueOrder = 1; // "Оптимальная очередь", the list's first order: every client here

// Writes the clients through the program's own record buffer and driver, so both sides later read
// a file in the program's own layout.
void fill(const std::filesystem::path& dir, int clients) {
    store::ThreadState state(dir);
    const store::ProcedureFiles files(state, store::Procedure::BrowseBase);
    driver::File& file = state.file(store::FileId::Base);
    driver::File* written[] = {&file};
    // A fixed seed: the standard fixes the sequence of mt19937, so each run of the bench fills the
    // same rows.
    std::mt19937 random(7);
    static const char* names[] = {"Иванов", "Петрова", "Сидоренко", "Ёлкин", "Щукина", "Андреев"};
    // One transaction holds all the adds; a commit per record would make the filling far slower.
    state.connection().beginTransaction(written, 10);
    for (int n = 1; n <= clients; ++n) {
        store::Base& b = state.BAS;
        // BAS is one buffer used for all records, so it is emptied first; otherwise a field not
        // set below could keep an earlier value.
        b.clear();
        (void)b.NUM.assign(n); // the last one has no number: five digits hold 99,999
        (void)b.NOM.setUtf8(names[random() % 6]);
        (void)b.PRENOM.setUtf8(names[random() % 6]);
        // Day numbers run from 75000 to 77999, and SKREDIT below is at least 12; either alone
        // takes a row past the filter in rawSelect. save() needs that, as it expects exactly
        // Clients rows. KREDIT, the first sort key, is random, so the list's order differs from
        // the order of adding.
        b.DATA = dates::Date::fromDayNumber(static_cast<std::int32_t>(75000 + random() % 3000));
        b.KOLKOM = static_cast<std::uint8_t>(1 + random() % 5);
        b.ETAG = static_cast<std::uint8_t>(1 + random() % 9);
        (void)b.REGION.setUtf8("Советский");
        (void)b.KREDIT.assign(static_cast<std::int64_t>(random() % 3000000));
        (void)b.SKREDIT.assign(static_cast<std::int64_t>(12 + random() % 229));
        (void)b.SUM1.assign(static_cast<std::int64_t>(random() % 100000));
        b.SOCIAL = static_cast<std::uint8_t>(1 + random() % 2);
        file.add();
    }
    state.connection().commit();
    if (!state.error().ok()) {
        std::fprintf(stderr, "cannot make the bench files: %s\n", state.error().driverText.c_str());
        std::abort();
    }
}

bench::SizedDirectories& files() {
    static bench::SizedDirectories dirs("office-bench", fill);
    return dirs;
}

// The client list as its window holds it: the engine open on the queue order.
class ClientList {
public:
    // The balance object is shared with the declaration, so readFund() fills the one the
    // declaration was built with. It runs, and the tab is chosen, before openWindow(), so the list
    // opens with both in place.
    explicit ClientList(const std::filesystem::path& dir)
        : m_dir(dir), m_state(dir), m_balance(std::make_shared<queue::CreditBalance>()),
          m_declaration(queue::BrowseBaseDeclaration(m_balance)),
          m_engine(m_state, m_declaration.definition, m_list, m_host),
          m_format(*ui::FormatString::parse(m_declaration.format)) {
        m_balance->readFund(m_state);
        m_host.tab = QueueOrder;
        m_engine.openWindow();
    }

    // false when the save did not complete
    bool save(const char* extension) {
        // Rows and run are made anew for each save over the engine that stays open, so save() can
        // be called round after round. Done alone is not enough: a run that ended with 99,999 rows
        // gives false.
        office::ListRows rows(m_state, m_engine, m_format);
        office::ExportRun run(rows, m_dir / (std::string("ours") + extension));
        return run.runToEnd() == office::ExportRun::State::Done && run.rowsWritten() == Clients;
    }

private:
    std::filesystem::path m_dir;
    store::ThreadState m_state;
    std::shared_ptr<queue::CreditBalance> m_balance;
    engines::BrowseWindowDeclaration m_declaration;
    bench::BenchListBox m_list{10};
    bench::BenchHost m_host;
    // Must stay below the state, declaration, list box and host: members are built in the order of
    // declaration, and the engine's constructor is given these four.
    engines::BrowseEngine m_engine;
    ui::FormatString m_format;
};

// The same columns in the same order, straight from the file.
constexpr const char* rawSelect =
    "SELECT NUM, NOW, DATA, NOM, PRENOM, PAPA, IND, KOLKOM, ETAG, REGION, SDIND, SDKOLKOM, SDETAG, SDREGION, "
    "KREDIT, SKREDIT, SUM1, SOCIAL FROM Base "
    "WHERE (KREDIT <> 0 OR SKREDIT <> 0 OR DATA <> 0 OR SOCIAL <> 0 OR SD <> 0) "
    "ORDER BY KREDIT, SKREDIT, DATA, SOCIAL, -SD, rowid";
// Both constants must follow rawSelect: it names 18 columns, and DATA is the third, index 2
// counted from 0.
constexpr int Columns = 18;
constexpr int DateColumn = 2;
// Spreadsheet serials count a 29 February 1900 that never was, so 1 March 1900 has the serial 61;
// from that day on serials and day numbers rise together.
const std::int32_t march1900 = dates::Date::fromYmd(1900, 3, 1)->dayNumber();

// Hands the statement to `row` once per record, standing on that record. Text pointers from SQLite
// last only until the next step, so the callback must use them up before it returns.
template <class Row> void rawRows(const std::filesystem::path& dir, Row&& row) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir / "BASE.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, rawSelect, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        row(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void rawXlsx(const std::filesystem::path& dir) {
    {
        lxw_workbook_options options{};
        // In this mode libxlsxwriter keeps just the current row in memory, so cells must be
        // written row by row downwards: the header in row 0, then the records from row 1.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt((dir / "raw.xlsx").string().c_str(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "dd.mm.yyyy");
        for (int c = 0; c < Columns; ++c) {
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), "header", nullptr);
        }
        lxw_row_t r = 1;
        rawRows(dir, [&](sqlite3_stmt* stmt) {
            for (int c = 0; c < Columns; ++c) {
                const auto col = static_cast<lxw_col_t>(c);
                // The cell's kind follows the type stored in the file, asked before any
                // conversion, as SQLite leaves the type undefined after one.
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                    worksheet_write_string(
                        sheet, r, col, reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), nullptr);
                } else if (c == DateColumn) {
                    // 2 March 1900 gives 61 + 1 = 62; without the format the cell would show that
                    // bare number.
                    worksheet_write_number(sheet, r, col, 61.0 + (sqlite3_column_int(stmt, c) - march1900),
                                           date);
                } else {
                    worksheet_write_number(sheet, r, col, sqlite3_column_double(stmt, c), nullptr);
                }
            }
            ++r;
        });
        // Puts the file together and frees the book with its sheet and format, so this work
        // belongs to the raw run too.
        workbook_close(book);
    }
}

void rawCsv(const std::filesystem::path& dir) {
    {
        std::FILE* out = std::fopen((dir / "raw.csv").string().c_str(), "wb");
        // The UTF-8 byte order mark comes first. The text after \xBF must not begin with a hex
        // digit, or it would be read as part of the escape.
        std::fputs("\xEF\xBB\xBFheader\r\n", out);
        rawRows(dir, [&](sqlite3_stmt* stmt) {
            for (int c = 0; c < Columns; ++c) {
                if (c > 0) {
                    std::fputc(';', out);
                }
                if (c == DateColumn) {
                    const dates::YearMonthDay d =
                        dates::Date::fromDayNumber(sqlite3_column_int(stmt, c)).ymd();
                    std::fprintf(out, "%02d.%02d.%04d", d.day, d.month, d.year);
                } else {
                    // SQLite turns the numbers into text itself here. Values go out unquoted,
                    // which fits the names and region from fill(), as they hold no semicolon,
                    // quote or line break.
                    std::fputs(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), out);
                }
            }
            std::fputs("\r\n", out);
        });
        std::fclose(out);
    }
}

std::map<std::string, bench::PairedFigures>& figures() {
    static std::map<std::string, bench::PairedFigures> f;
    return f;
}

// Ours and the raw program in turns: a round takes seconds, so a few rounds give the medians.
void saveList(benchmark::State& bench, const char* extension, int rounds) {
    const std::filesystem::path dir = files().directory(Clients);
    // Opened once before the rounds, so opening the files and the window is not part of a save.
    ClientList list(dir);
    const bool xlsx = std::string(extension) == ".xlsx";
    for (auto _ : bench) {
        bool complete = true;
        // save() stands left of && so that it runs in each round even after a failure; the other
        // way round, a false `complete` would skip the save and leave nothing to time.
        const bench::PairedFigures f = bench::pairedRuns(
            rounds, [&] { complete = list.save(extension) && complete; },
            [&] { xlsx ? rawXlsx(dir) : rawCsv(dir); });
        if (!complete) {
            bench.SkipWithError("the export did not complete");
        }
        bench.SetIterationTime(f.ours.wall);
        bench.counters["ratio"] = f.ratio.wall;
        bench.counters["cpu_ratio"] = f.ratio.cpu;
        figures()[extension] = f;
    }
}

} // namespace

int main(int argc, char** argv) {
    // One iteration is enough, as the rounds are made inside it by pairedRuns().
    benchmark::RegisterBenchmark("SaveList/OursAgainstRaw/xlsx", saveList, ".xlsx", 5)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SaveList/OursAgainstRaw/csv", saveList, ".csv", 9)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n%d clients saved; goal: ours/raw <= 1.5 (medians of rounds taken in turns)\n", Clients);
    // A benchmark left out by a filter on the command line has no entry here and so prints no
    // line.
    for (const auto& [extension, f] : figures()) {
        std::printf("%-5s %s\n", extension.c_str(), bench::describe(f).c_str());
    }
    benchmark::Shutdown();
    return 0;
}
