#include "chains/ChainsReport.h"

#include "reports/ReportDefinition.h"
#include "reports/ReportRunner.h"
#include "store/Records.h"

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

} // namespace

reports::ReportDefinition chainsReport() {
    report::ReportLayout layout;
    layout.name = "chains";
    layout.orientation = report::Orientation::Landscape;
    layout.header.rect = {25, 15, 259, 25};
    layout.header.controls = {
        Control::constant("Список цепочек", {54, 1, 150, 6}, Font{"Arial Cyr", 12, true}, true),
        caption("№", 1, 14),        caption("Зв.", 12, 14),       caption("Клиент", 22, 14),
        caption("Получает от", 72, 9), caption("клиента", 72, 14), caption("Новый дом", 92, 14),
        caption("Ком", 136, 14),    caption("Этаж", 146, 14),     caption("Район", 158, 14),
        caption("Сдает: ком", 196, 14), caption("этаж", 216, 14), caption("кому", 228, 14),
        Control::line(0, 21, 259, 0),
    };
    layout.body = {25, 42, 259, 160};
    layout.detail.rect = {0, 0, 259, 6};
    layout.detail.controls = {
        number("CEP:N", "@n4", 1),
        number("CEP:STEP", "@n3", 12),
        number("CEP:NUM", "@n4", 22),
        text("CEP:NOM", "@s20", 34, 36),
        number("CEP:FROMNUM", "@n4b", 74),
        text("CEP:NASVANIE", "@s20", 92, 42),
        number("CEP:KOLKOM", "@n1", 138),
        number("CEP:ETAG", "@n2", 148),
        text("CEP:REGION", "@s20", 158, 36),
        number("CEP:SDKOLKOM", "@n1b", 200),
        number("CEP:SDETAG", "@n2b", 216),
        number("CEP:TONUM", "@n4b", 228),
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

void ReportCepochka(store::ThreadState& state) {
    reports::RunReport(state, chainsReport());
}

} // namespace fund::chains
