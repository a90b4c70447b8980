/*
 * Lays out a contract as one detail band, filled from top to bottom. A running y sets where each
 * control starts: title, preamble, table of client data, terms, signatures. The template's wording
 * goes through ReportFields to get its fields, while the table rows already carry report fields.
 * The variant flag adds the building's row and also decides whether building fields in the wording
 * are accepted.
 */
#include "reports/ContractSheet.h"

#include <utility>

namespace fund::reports {

using report::Control;
using report::Font;

namespace {

const Font text{"Arial Cyr", 10, false};
const Font bold{"Arial Cyr", 10, true};
const Font title{"Arial Cyr", 12, true};
const Font small{"Arial Cyr", 8, false};

// Body, band, footer and paragraphs share this width. Captions take the first 48, which leaves 112
// for the values.
constexpr double width = 160;
constexpr double captionWidth = 48;
constexpr double rowStep = 5;

// Holds bare pointers, not copies, so the texts must outlive the call; string literals do.
struct Row {
    const char* caption;
    const char* value;          // a paragraph of report fields
    const char* whenBlank = ""; // said instead when none of them has a value
};

// The client's data as a table of captions and values, each value a paragraph, so a long
// one (the passport's issuer, an address) takes a second line and pushes the rest down.
void addRows(report::Band& band, double& y, std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        // The caption stops 2 short of the value column, so the two never touch.
        band.controls.push_back(Control::constant(row.caption, {0, y, captionWidth - 2, 0}, bold));
        Control value =
            Control::paragraph(row.value, {captionWidth, y, width - captionWidth, rowStep - 0.5}, text);
        value.whenBlank = row.whenBlank;
        band.controls.push_back(std::move(value));
        // y belongs to the caller and moves on one step per row, whatever the value's real height,
        // so a second call continues the same table.
        y += rowStep;
    }
}

// Two columns, the fund from 0 to 70 and the client from 88 to 160, the right edge of the sheet. y
// is taken by value because nothing is placed below.
void addSignatures(report::Band& band, double y) {
    band.controls.push_back(Control::constant("Фонд", {0, y, 0, 0}, bold));
    band.controls.push_back(Control::constant("Клиент", {88, y, 0, 0}, bold));
    band.controls.push_back(Control::line(0, y + 14, 70, 0));
    band.controls.push_back(Control::line(88, y + 14, 72, 0));
    band.controls.push_back(Control::constant("(подпись, расшифровка)", {0, y + 15, 0, 0}, small));
    // The client's name is known from the record and is printed under the line; the fund's side
    // gets only a hint to fill in.
    band.controls.push_back(
        Control::paragraph("{BAS:NOM|@s20} {BAS:PRENOM|@s20} {BAS:PAPA|@s20}", {88, y + 15, 72, 3.5}, small));
    band.controls.push_back(Control::constant("М. П.", {0, y + 22, 0, 0}, small));
}

} // namespace

// Positions are nominal. The title starts at 0, the preamble at 14 and the table at 23; eight rows
// bring y to 63, or 68 with the building's row. The terms then start at 67 or 72 and the
// signatures 12 lower.
report::ReportLayout ContractSheetLayout(const ContractTemplate& wording, bool newHousing) {
    report::ReportLayout layout;
    layout.name = newHousing ? "newcontract-sheet" : "contract-sheet";
    layout.body = {25, 20, width, 255};
    report::Band& d = layout.detail;
    double y = 0;
    d.controls.push_back(
        Control::paragraph(ReportFields(wording.title, newHousing), {0, y, width, 6}, title, true));
    y += 14;
    d.controls.push_back(
        Control::paragraph(ReportFields(wording.preamble, newHousing), {0, y, width, 5}, text));
    y += 9;
    // These strings skip ReportFields, so they must be written in report notation; a template name
    // such as {фамилия} would not be translated here.
    addRows(d, y,
            {
                {"Договор", "№ {BAS:NUMK|@s10} от {BAS:DATA|@d6.}, номер клиента {BAS:NUM|@n4}"},
                {"Клиент", "{BAS:NOM|@s20} {BAS:PRENOM|@s20} {BAS:PAPA|@s20}"},
                {"Паспорт", "{BAS:PASE|@s15}, выдан {BAS:D_PASE|@d6.} {BAS:VYDAN|@s70}"},
                {"Прописка", "{BAS:PROPISKA|@s70}, с {BAS:D_PROPISKA|@d6.}"},
                {"Получаемое жильё", "комнат {BAS:KOLKOM|@n1}, этаж {BAS:ETAG|@n2}, район {BAS:REGION|@s20}, "
                                     "площадь общая {BAS:PLOB|@n6.2b} м², цена м² {BAS:CENAM2|@n_5b} руб."},
                {"Сдаваемое жильё",
                 "комнат {BAS:SDKOLKOM|@n1b}, этаж {BAS:SDETAG|@n2b}, район {BAS:SDREGION|@s20}, "
                 "площадь общая {BAS:SDPLOB|@n6.2b} м², цена м² {BAS:SDCENAM2|@n_5b} руб., "
                 "цена общая {BAS:SDSUM|@n_7b} руб.",
                 "не сдаёт"},
                {"Первый взнос", "{BAS:SUM1|@n_6b} руб."},
                {"Кредит", "{BAS:KREDIT|@n_7b} руб. на {BAS:SKREDIT|@n3} мес."},
            });
    // Only a client joined with a variant has VAR values to print.
    if (newHousing) {
        addRows(d, y,
                {{"Новый дом", "{VAR:NASVANIE|@s20}, {VAR:ADRES|@s20}, цена м² {VAR:CENAM2|@n_5b} руб."}});
    }
    y += 4;
    d.controls.push_back(Control::paragraph(ReportFields(wording.terms, newHousing), {0, y, width, 5}, text));
    y += 12;
    addSignatures(d, y);
    // one contract a page: the band takes the whole body
    d.rect = {0, 0, width, layout.body.height};
    // The body ends at 20 + 255 = 275, so a footer at 280 stays clear of it.
    layout.footer.rect = {25, 280, width, 5};
    layout.footer.controls = {Control::pageCounter("pСтр <<<#p", {71, 1, 17, 3}, Font{"Arial", 8, false})};
    return layout;
}

} // namespace fund::reports
