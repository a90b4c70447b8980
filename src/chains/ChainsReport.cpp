/*
 * Prints the stored plan of chains as a landscape list, one row per record of Cepochka in N_KEY
 * order, with the plan's figures in a paragraph under the title. The layout holds each figure as a
 * {PLAN:<name>|<picture>} place, and the run binds the matching names in the thread's scope before
 * the report starts and unbinds them after it. Both sides build on figureLines, so a figure added
 * there reaches the text and its binding together.
 */
#include "chains/ChainsReport.h"

#include "chains/ChainRun.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportRunner.h"
#include "store/OpenFiles.h"
#include "store/Records.h"
#include "store/ThreadState.h"

#include <string>

namespace fund::chains {
namespace {

using report::Control;
using report::Font;

const Font cyr{"Arial Cyr", 10, false};

Control caption(const char* text, double x, double y) {
    return Control::constant(text, {x, y, 0, 0}, cyr);
}

Control text(const char* name, const char* picture, double x, double width) {
    return Control::field(name, picture, {x, 1, width, 4}, cyr);
}

Control number(const char* name, const char* picture, double x) {
    return Control::field(name, picture, {x, 1, 0, 4});
}

// The plan's figures under the title: "Размещено клиентов: {PLAN:HOUSED|@n6}. ..."
std::string figuresText() {
    std::string text;
    // A default PlanFigures is enough here: the caption, name and picture of each line go into the
    // text, and the value is left to the binding made for the run.
    for (const FigureLine& l : figureLines(PlanFigures{})) {
        text +=
            std::string(text.empty() ? "" : ". ") + l.caption + ": {PLAN:" + l.name + "|" + l.picture + "}";
    }
    return text + ".";
}

} // namespace

reports::ReportDefinition chainsReport() {
    report::ReportLayout layout;
    layout.name = "chains";
    layout.orientation = report::Orientation::Landscape;
    // The header ends at 15 + 35 = 50, the body runs from 52 to 52 + 150 = 202 and the footer
    // starts at 205, so a change to one height has to leave the others room.
    layout.header.rect = {25, 15, 259, 35};
    layout.header.controls = {
        Control::constant("Список цепочек", {54, 1, 150, 6}, Font{"Arial Cyr", 12, true}, true),
        Control::paragraph(figuresText(), {0, 8, 259, 9}, Font{"Arial Cyr", 9, false}),
        caption("№", 1, 24),
        caption("Зв.", 12, 24),
        caption("Клиент", 22, 24),
        caption("Получает от", 72, 19),
        caption("клиента", 72, 24),
        caption("Новый дом", 92, 24),
        caption("Ком", 136, 24),
        caption("Этаж", 146, 24),
        caption("Район", 158, 24),
        caption("Сдает: ком", 196, 24),
        caption("этаж", 216, 24),
        caption("кому", 228, 24),
        Control::line(0, 31, 259, 0),
    };
    layout.body = {25, 52, 259, 150};
    // Rows of height 6 in a body of 150 make 25 to a page.
    layout.detail.rect = {0, 0, 259, 6};
    layout.detail.controls = {
        number("CEP:N", "@n4", 1),           number("CEP:STEP", "@n3", 12),
        number("CEP:NUM", "@n4", 22),        text("CEP:NOM", "@s20", 34, 36),
        number("CEP:FROMNUM", "@n4b", 74),   text("CEP:NASVANIE", "@s20", 92, 42),
        number("CEP:KOLKOM", "@n1", 138),    number("CEP:ETAG", "@n2", 148),
        text("CEP:REGION", "@s20", 158, 36), number("CEP:SDKOLKOM", "@n1b", 200),
        number("CEP:SDETAG", "@n2b", 216),   number("CEP:TONUM", "@n4b", 228),
    };
    layout.footer.rect = {25, 205, 259, 5};
    layout.footer.controls = {Control::pageCounter("pСтр <<<#p", {131, 1, 17, 3}, Font{"Arial", 8, false})};

    reports::ReportDefinition def;
    def.procedure = store::Procedure::ReportCepochka;
    def.primary = store::FileId::Cepochka;
    def.key = store::Cepochka::N_KEY;
    def.countRecords = true;
    def.errorFile = "Cepochka";
    def.layout = std::move(layout);
    return def;
}

// The figures are read once before the run and given to the layout under PLAN:<name>.
void ReportCepochka(store::ThreadState& state) {
    const store::ProcedureFiles files(state, store::Procedure::ReportCepochka);
    PlanFigures figures;
    readPlanFigures(state, figures);
    const std::vector<FigureLine> lines = figureLines(figures);
    for (const FigureLine& l : lines) {
        // The lambda keeps its own copy of the number, so the binding does not depend on the
        // loop's line.
        state.scope.bind(std::string("PLAN:") + l.name, [value = l.value] { return expr::Value(value); });
    }
    reports::RunReport(state, chainsReport());
    for (const FigureLine& l : lines) {
        state.scope.unbind(std::string("PLAN:") + l.name);
    }
}

} // namespace fund::chains
