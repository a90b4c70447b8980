/*
 * Builds and runs two printed reports that share one page frame but get their rows differently.
 * The log report lets the runner walk the Zhurnal file and, through names bound on the state,
 * filters and formats whichever entry is in the ZHU buffer. The history report copies its finished
 * steps into memory and hands the runner a function that moves from row to row. In both, the bound
 * names must be in place before RunReport, and the definition has to be run on the state it was
 * built with.
 */
#include "journal/JournalReports.h"

#include "journal/EntryText.h"
#include "journal/JournalFilter.h"
#include "journal/QueueHistory.h"
#include "platform/text/Cp1251.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportRunner.h"
#include "store/ThreadState.h"

#include <memory>

namespace fund::journal {
namespace {

using report::Control;
using report::Font;

const Font small{"Arial Cyr", 8, false};
const Font smaller{"Arial Cyr", 7, false}; // the history's twelve columns
// The heading, the detail rows and the footer all take this width, and the last column of both
// reports ends exactly on it, so a change here means laying the columns out again.
constexpr double pageWidth = 259;

// Text a report field reads, in the code page: an arrow it lacks printed as "->", any other
// character it lacks as '?', so one such character never loses the rest.
expr::Value cp1251(const std::string& utf8) {
    // Usually the whole text converts at once; the slower walk below is taken only when some
    // character has no place in the code page.
    if (auto bytes = text::toCp1251(utf8)) {
        return expr::Value::text(std::move(*bytes));
    }
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The first byte of a UTF-8 character tells its length, so the text is cut between
        // characters and never inside one. The arrow starts with 0xE2, which is below 0xF0, so
        // three bytes are taken together and "5 → 7" comes out as "5 -> 7".
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string one = utf8.substr(i, length);
        i += length;
        if (const auto byte = text::toCp1251(one)) {
            out += *byte;
        } else {
            out += one == "→" ? "->" : "?";
        }
    }
    return expr::Value::text(std::move(out));
}

Control caption(const std::string& text, double x, double y) {
    return Control::constant(text, {x, y, 0, 0}, small);
}

Control field(const char* name, const char* picture, double x, double width) {
    return Control::field(name, picture, {x, 1, width, 4}, small);
}

// The page the two share: landscape, a title, a line under the heading, the page number.
report::ReportLayout page(const char* name, const std::string& title, const std::string& subtitle) {
    report::ReportLayout layout;
    layout.name = name;
    layout.title = title;
    layout.orientation = report::Orientation::Landscape;
    // The bands are placed so that they do not overlap: the header ends at 12 + 24 = 36, the body
    // runs from 38 to 38 + 164 = 202, and the footer starts at 204. A taller header has to push
    // the body down.
    layout.header.rect = {19, 12, pageWidth, 24};
    layout.header.controls = {
        Control::constant(title, {54, 1, 150, 6}, Font{"Arial Cyr", 12, true}, true),
        Control::constant(subtitle, {0, 8, pageWidth, 5}, Font{"Arial Cyr", 9, false}, true),
        Control::line(0, 22, pageWidth, 0),
    };
    layout.body = {19, 38, pageWidth, 164};
    layout.footer.rect = {19, 204, pageWidth, 5};
    layout.footer.controls = {Control::pageCounter("pСтр <<<#p", {121, 1, 17, 3}, Font{"Arial", 8, false})};
    return layout;
}

} // namespace

// The two bound functions outlive this call, so they share ownership of the filter's copy but hold
// the entry by reference: the state must live until the report has been run.
reports::ReportDefinition zhurnalReport(store::ThreadState& state, const JournalFilter& filter) {
    // the filter as it is when printing starts: the window may change its own meanwhile
    auto printed = std::make_shared<JournalFilter>(filter);
    // This is the state's own record buffer, so each evaluation sees the entry read last, not the
    // one present when the names were bound.
    const store::Zhurnal& entry = state.ZHU;
    state.scope.bind("ZHURNALPRINTED", [printed, &entry] { return expr::Value(std::int64_t{printed->passes(entry)}); });
    state.scope.bind("ZHURNALCHANGES", [&entry] {
        std::string text;
        for (const std::string& line : changeLines(entry)) {
            text += (text.empty() ? "" : "\n") + line;
        }
        return cp1251(text);
    });

    report::ReportLayout layout = page("zhurnal", "Журнал изменений", filterText(filter));
    // Captions sit at 15, below the subtitle, which ends at 8 + 5 = 13, and above the rule at 22.
    // Each x repeats that of its column in the detail row, so the two lists have to be changed
    // together.
    const auto heading = [](const char* text, double x) { return caption(text, x, 15); };
    layout.header.controls.insert(
        layout.header.controls.end(),
        {heading("№", 1), heading("Дата", 18), heading("Время", 36), heading("Оператор", 56),
         heading("Станция", 82), heading("Источник", 108), heading("Файл", 134), heading("Действие", 151),
         heading("Клиент", 165), heading("Изменения", 179)});
    layout.detail.rect = {0, 0, pageWidth, 6};
    layout.detail.controls = {
        field("ZHU:NOMER", "@n_8", 1, 15),
        field("ZHU:DATA", "@d6.", 18, 17),
        field("ZHU:VREMYA", "@s12", 36, 19),
        field("ZHU:OPERATOR", "@s16", 56, 25),
        field("ZHU:HOST", "@s16", 82, 25),
        field("ZHU:ACTOR", "@s16", 108, 25),
        field("ZHU:FILE", "@s10", 134, 16),
        field("ZHU:ACTION", "@s8", 151, 13),
        field("ZHU:NUM", "@n_5b", 165, 12),
        Control::paragraph("{ZHURNALCHANGES|@s9999}", {179, 1, pageWidth - 179, 4}, small),
    };

    reports::ReportDefinition def;
    def.procedure = store::Procedure::ReportZhurnal;
    def.primary = store::FileId::Zhurnal;
    def.key = store::Zhurnal::NOMER_KEY;
    // The same name as bound above; the value behind it is 1 for an entry to print and 0 for one
    // to pass over.
    def.filter = "ZHURNALPRINTED";
    def.countRecords = true;
    def.errorFile = "Zhurnal";
    def.layout = std::move(layout);
    return def;
}

void ReportZhurnal(store::ThreadState& state, const JournalFilter& filter) {
    reports::RunReport(state, zhurnalReport(state, filter));
}

// Everything the report needs from history is copied into rows and the subtitle, so the caller's
// history may go once this returns. The names HISTORY:0, HISTORY:1 and so on are bound by column
// number and give the cells of the current row.
reports::ReportDefinition queueHistoryReport(store::ThreadState& state, int client,
                                             const QueueHistoryResult& history) {
    // the steps are read already: the report walks them, one row a detail
    auto rows = std::make_shared<std::vector<std::vector<std::string>>>();
    for (const QueueStep& step : history.steps) {
        rows->push_back(historyCells(step));
    }
    // Shared by the cell functions and nextRow: nextRow moves it, and every cell then reads from
    // the new row.
    auto current = std::make_shared<std::size_t>(0); // 1 + the row shown; 0 before the first
    const std::vector<std::string>& headers = historyHeaders();
    for (std::size_t column = 0; column < headers.size(); ++column) {
        state.scope.bind("HISTORY:" + std::to_string(column), [rows, current, column] {
            return *current == 0 ? expr::Value::text({}) : cp1251((*rows)[*current - 1][column]);
        });
    }

    const std::string subtitle = "Клиент " + std::to_string(client) + ". " +
                                 (history.ok ? "Место в очереди сейчас: " + placeText(history.placeNow)
                                             : std::string("Журнал не прочитан."));
    report::ReportLayout layout = page("history", "История очереди", subtitle);
    // date, time, operator, station, source, action, credit, term, contract date, status,
    // hands over, place: where each starts and how wide it is
    static constexpr double x[] = {1, 17, 35, 60, 85, 110, 124, 156, 172, 206, 223, 233};
    // Each column ends one unit before the next begins: the first at 1 + 15 = 16, the second
    // starting at 17, and the last at 233 + 26 = 259, the page width. The loop below runs over
    // historyHeaders(), so a header added there needs an entry in all three arrays.
    static constexpr double widths[] = {15, 17, 24, 24, 24, 13, 31, 15, 33, 16, 9, 26};
    static constexpr const char* pictures[] = {"@s10", "@s12", "@s16", "@s16", "@s16", "@s10",
                                               "@s30", "@s20", "@s24", "@s12", "@s8", "@s20"};
    layout.detail.rect = {0, 0, pageWidth, 6};
    for (std::size_t column = 0; column < headers.size(); ++column) {
        layout.header.controls.push_back(Control::constant(headers[column], {x[column], 15, 0, 0}, smaller));
        layout.detail.controls.push_back(Control::field("HISTORY:" + std::to_string(column), pictures[column],
                                                        {x[column], 1, widths[column], 4}, smaller));
    }

    reports::ReportDefinition def;
    def.procedure = store::Procedure::ReportZhurnal;
    def.primary = store::FileId::Zhurnal;
    def.errorFile = "Zhurnal";
    def.rowCount = static_cast<long long>(rows->size());
    // With three rows the counter goes 1, 2, 3 and the fourth call returns false without moving
    // it, so the cells never index past the end. With no steps the first call already returns
    // false.
    def.nextRow = [rows, current] {
        if (*current >= rows->size()) {
            return false;
        }
        ++*current;
        return true;
    };
    def.layout = std::move(layout);
    return def;
}

void ReportQueueHistory(store::ThreadState& state, int client, const QueueHistoryResult& history) {
    reports::RunReport(state, queueHistoryReport(state, client, history));
}

} // namespace fund::journal
