// Saving the client list to a spreadsheet, measured against its yardstick in the same run:
// 100,000 clients in the queue order through the list's rows (the engine's walk of the current order, typed
// cells, the export run) into .xlsx and .csv take at most 1.5 times reading the same rows
// straight from SQLite and writing them directly with libxlsxwriter and stdio.

#include "BenchStandIns.h"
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

// ours compares the number of exported rows with this count, so fill has to make records that the
// queue order does not leave out.
constexpr int Clients = 100000;
constexpr int QueueOrder = 1; // "Оптимальная очередь", the list's first order: every client here

// All records go in under a single transaction, and the seed is fixed, so each run of the program
// saves the same list.
void fill(const std::filesystem::path& dir, int clients) {
    store::ThreadState state(dir);
    const store::ProcedureFiles files(state, store::Procedure::BrowseBase);
    driver::File& file = state.file(store::FileId::Base);
    driver::File* written[] = {&file};
    std::mt19937 random(7);
    static const char* names[] = {"Иванов", "Петрова", "Сидоренко", "Ёлкин", "Щукина", "Андреев"};
    state.connection().beginTransaction(written, 10);
    for (int n = 1; n <= clients; ++n) {
        store::Base& b = state.BAS;
        // The record buffer is the same object for each client. Clearing it keeps fields that are
        // not set below from carrying over the previous client's values.
        b.clear();
        (void)b.NUM.assign(n); // the last one has no number: five digits hold 99,999
        (void)b.NOM.setUtf8(names[random() % 6]);
        (void)b.PRENOM.setUtf8(names[random() % 6]);
        // Day numbers run from 75000 to 77999 and are never 0. With that each record meets the
        // condition of rawSelect, even one whose random KREDIT comes out as 0.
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

std::map<std::string, double>& seconds() {
    static std::map<std::string, double> s;
    return s;
}

// Times whole calls of the given function and keeps their mean under the key. Whatever the caller
// prepares before calling this is not counted; whatever the function opens, writes and closes is.
void measure(benchmark::State& bench, const std::string& key, const std::function<void()>& run) {
    double total = 0;
    std::int64_t count = 0;
    for (auto _ : bench) {
        const auto start = Clock::now();
        run();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        bench.SetIterationTime(s);
        total += s;
        ++count;
    }
    // When the library repeats the benchmark with more iterations, the later mean replaces the
    // earlier one.
    seconds()[key] = total / static_cast<double>(count);
}

// The state, the fund's balance and the engine are set up once, ahead of the measurement. Each
// iteration then builds new rows over the open engine and a new export run, and writes to the same
// file name.
void ours(benchmark::State& bench, const char* extension) {
    const std::filesystem::path dir = files().directory(Clients);
    store::ThreadState state(dir);
    auto balance = std::make_shared<queue::CreditBalance>();
    balance->readFund(state);
    const engines::BrowseWindowDeclaration declaration = queue::BrowseBaseDeclaration(balance);
    bench::BenchListBox list(10);
    bench::BenchHost host;
    // The order is chosen before the window opens, so the engine starts in the queue order, the
    // one that rawSelect spells out in its ORDER BY.
    host.tab = QueueOrder;
    engines::BrowseEngine engine(state, declaration.definition, list, host);
    engine.openWindow();
    const auto format = ui::FormatString::parse(declaration.format);
    measure(bench, std::string("ours ") + extension, [&] {
        office::ListRows rows(state, engine, *format);
        office::ExportRun run(rows, dir / (std::string("ours") + extension));
        // Reaching the end is not enough: an export with fewer rows than there are clients would
        // be less work than the yardstick does and make the ratio look better than it is.
        if (run.runToEnd() != office::ExportRun::State::Done || run.rowsWritten() != Clients) {
            bench.SkipWithError("the export did not complete");
        }
    });
}

// The same columns in the same order, straight from the file.
constexpr const char* rawSelect =
    "SELECT NUM, NOW, DATA, NOM, PRENOM, PAPA, IND, KOLKOM, ETAG, REGION, SDIND, SDKOLKOM, SDETAG, SDREGION, "
    "KREDIT, SKREDIT, SUM1, SOCIAL FROM Base "
    "WHERE (KREDIT <> 0 OR SKREDIT <> 0 OR DATA <> 0 OR SOCIAL <> 0 OR SD <> 0) "
    "ORDER BY KREDIT, SKREDIT, DATA, SOCIAL, -SD, rowid";
// Has to match the number of columns in rawSelect, as both raw writers loop up to it. DateColumn
// is the zero-based place of DATA in the same list: NUM is 0, NOW is 1, DATA is 2. A change to the
// list must be carried over to both.
constexpr int Columns = 18;
constexpr int DateColumn = 2;
// The reference day for turning day numbers into spreadsheet dates. Spreadsheets give 1 March 1900
// the serial number 61, because they count a 29 February 1900 that did not exist. From that day on
// a plain difference of days is enough.
const std::int32_t march1900 = dates::Date::fromYmd(1900, 3, 1)->dayNumber();

// Opens the file, hands each row to the callback as the statement standing on it, and closes the
// file again, so these costs are part of each timed iteration. Text pointers taken from the
// statement hold only until the next step, so the callback must finish with them before it
// returns.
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

void rawXlsx(benchmark::State& bench) {
    const std::filesystem::path dir = files().directory(Clients);
    measure(bench, "raw .xlsx", [&] {
        lxw_workbook_options options{};
        // In this mode the library keeps just the current row in memory and writes it out when a
        // later one begins. Cells therefore have to be written in rising row order, as the header
        // and the loop below do.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt((dir / "raw.xlsx").string().c_str(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "dd.mm.yyyy");
        for (int c = 0; c < Columns; ++c) {
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), "header", nullptr);
        }
        // Row 0 holds the headers, so the first client goes to row 1.
        lxw_row_t r = 1;
        rawRows(dir, [&](sqlite3_stmt* stmt) {
            for (int c = 0; c < Columns; ++c) {
                const auto col = static_cast<lxw_col_t>(c);
                // The choice goes by the type of the stored value, not by the column, so text
                // columns need no list of their own. The date is stored as a number and needs its
                // own branch to get a serial number and the date format.
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                    worksheet_write_string(
                        sheet, r, col, reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), nullptr);
                } else if (c == DateColumn) {
                    // A day number two days after that of 1 March 1900 gives 61 + 2 = 63, which
                    // the format shows as 03.03.1900.
                    worksheet_write_number(sheet, r, col, 61.0 + (sqlite3_column_int(stmt, c) - march1900),
                                           date);
                } else {
                    worksheet_write_number(sheet, r, col, sqlite3_column_double(stmt, c), nullptr);
                }
            }
            ++r;
        });
        // The library assembles the .xlsx file and frees the workbook here, so this call has to
        // stay inside the timed function.
        workbook_close(book);
    });
}

void rawCsv(benchmark::State& bench) {
    const std::filesystem::path dir = files().directory(Clients);
    measure(bench, "raw .csv", [&] {
        std::FILE* out = std::fopen((dir / "raw.csv").string().c_str(), "wb");
        // The last escape ends before the "h" because that is no hexadecimal digit. A header
        // beginning with a letter from a to f would be taken into the escape.
        std::fputs("\xEF\xBB\xBFheader\r\n", out);
        rawRows(dir, [&](sqlite3_stmt* stmt) {
            for (int c = 0; c < Columns; ++c) {
                // The separator goes before each column but the first, so 18 columns get 17
                // separators and the line does not end with one.
                if (c > 0) {
                    std::fputc(';', out);
                }
                if (c == DateColumn) {
                    const dates::YearMonthDay d =
                        dates::Date::fromDayNumber(sqlite3_column_int(stmt, c)).ymd();
                    std::fprintf(out, "%02d.%02d.%04d", d.day, d.month, d.year);
                } else {
                    // SQLite converts a number to text when it is asked for text, so numeric
                    // columns go through the same call as names.
                    std::fputs(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), out);
                }
            }
            std::fputs("\r\n", out);
        });
        // Closing writes out what stdio still holds in its buffer, so it belongs to the measured
        // time.
        std::fclose(out);
    });
}

} // namespace

int main(int argc, char** argv) {
    using Run = void (*)(benchmark::State&);
    // The lambdas capture nothing and so convert to the plain function pointer of the table. They
    // supply the extension, which serves as both the end of the file name and the end of the
    // result key.
    const std::pair<const char*, Run> runs[] = {
        {"SaveList/Ours/xlsx", [](benchmark::State& s) { ours(s, ".xlsx"); }},
        {"SaveList/RawSqliteAndLibrary/xlsx", rawXlsx},
        {"SaveList/Ours/csv", [](benchmark::State& s) { ours(s, ".csv"); }},
        {"SaveList/RawSqliteAndLibrary/csv", rawCsv},
    };
    for (const auto& [name, run] : runs) {
        // Each benchmark repeats until at least two seconds have been measured, so the means rest
        // on more than a single quick save.
        benchmark::RegisterBenchmark(name, run)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    auto& s = seconds();
    std::printf("\n%d clients saved; goal: ours/raw <= 1.5\n", Clients);
    // The extensions must be spelled as in the table above, as they make up the keys under which
    // measure stored its means.
    for (const char* ext : {".xlsx", ".csv"}) {
        const std::string o = std::string("ours ") + ext;
        const std::string r = std::string("raw ") + ext;
        if (s.count(o) && s.count(r)) {
            std::printf("%-5s ours %8.1f ms, raw %8.1f ms, ours/raw %.2f\n", ext, s[o] * 1e3, s[r] * 1e3,
                        s[o] / s[r]);
        }
    }
    benchmark::Shutdown();
    return 0;
}
