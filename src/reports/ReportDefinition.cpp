/*
 * Builds the definitions of four reports: two lists on landscape sheets and two client contracts.
 * Each builder fills header, body, detail and footer in millimetres, sets the file, the key and
 * the options, and moves the layout into the definition last. Controls are placed relative to
 * their band, so a list's headings and values line up because header and body start at the same
 * left edge. The contracts also read the shared contract layout while they are built, and for
 * PlainSheet they swap the whole layout for one made from a text template.
 */
#include "reports/ReportDefinition.h"

#include "reports/ContractSheet.h"
#include "store/Records.h"

#include <atomic>
#include <utility>

namespace fund::reports {

using report::Control;
using report::Font;
using report::Orientation;
using report::ReportLayout;

namespace {

// Captions and text fields print in "Arial Cyr", numbers and dates in the report's
// default "Arial", the page number in "Arial" 8.
const Font cyr{"Arial Cyr", 10, false};
// Titles of the two lists and of the plain client contract; the new-dwelling contract passes its
// own 10-point bold font.
const Font cyrTitle{"Arial Cyr", 12, true};
const Font cyrHeading{"Arial Cyr", 9, false};
const Font counterFont{"Arial", 8, false};

// The lists' table, 256 mm wide, centred on the landscape sheet.
constexpr double tableWidth = 256;
// (297 - 256) / 2 = 20.5 mm on either side, 297 mm being the long edge of A4. Header, body and
// footer of both lists start here and have to move together.
constexpr double tableLeft = (297 - tableWidth) / 2;
// One picture for the page counters of all four layouts drawn here, so a change to it reaches each
// of them.
const char* const counterPicture = "pСтр <<<#p";

// Width and height 0 leave the text at its natural size, starting at x. Use heading() where it has
// to sit centred in a column.
Control caption(const char* text, double x, double y) {
    return Control::constant(text, {x, y, 0, 0}, cyr);
}

// A column heading centred between the rules `left` and `right`, a size smaller than the
// values so that the longest ones keep clear of the rules.
Control heading(const char* text, double left, double right, double y) {
    // The box spans the column from rule to rule: 153 and 171 give one 18 mm wide. Pass the same x
    // values as the vertical rules, or the text drifts off the column's centre.
    return Control::constant(text, {left, y, right - left, 0}, cyrHeading, true);
}

// A text field: "Arial Cyr", 4 mm high unless told otherwise.
Control textField(const char* name, const char* picture, double x, double y, double width = 0,
                  double height = 4) {
    return Control::field(name, picture, {x, y, width, height}, cyr);
}

// A number or date: the default font.
Control number(const char* name, const char* picture, double x, double y, double width = 0,
               double height = 4) {
    // No font is passed, so the default of Control::field applies; that is the one difference from
    // textField().
    return Control::field(name, picture, {x, y, width, height});
}

// Takes the end position, not a length: vertical(27, 10, 31) starts at y = 10 and is 21 mm long.
Control vertical(double x, double top, double bottom) {
    return Control::line(x, top, 0, bottom - top);
}
// Takes a length, unlike vertical(): horizontal(27, 19, 41) ends at 27 + 41 = 68, on the next
// vertical rule.
Control horizontal(double x, double y, double length) {
    return Control::line(x, y, length, 0);
}

// The common start of both lists. Only name and orientation are set; the title, the bands and
// their controls are up to the caller.
ReportLayout landscape(std::string name) {
    ReportLayout layout;
    layout.name = std::move(name);
    layout.orientation = Orientation::Landscape;
    return layout;
}

// Shared by the whole process, and atomic so that one thread may set it while another builds a
// report. Until setContractLayout() is called, both contracts are made from their text templates.
std::atomic<ContractLayout> chosenContractLayout{ContractLayout::PlainSheet};

} // namespace

ContractLayout contractLayout() {
    return chosenContractLayout.load();
}

// Reaches only definitions built afterwards: one already returned keeps the layout it was built
// with.
void setContractLayout(ContractLayout layout) {
    chosenContractLayout.store(layout);
}

// The queue list: the pair list's grid, one client a block of three lines.
ReportDefinition queueReport() {
    ReportLayout layout = landscape("queue");
    layout.title = "Список клиентов в порядке очереди";
    layout.header.rect = {tableLeft, 15, tableWidth, 40};
    // The left part has two rows of headings. Rules ending at y = 31 stop at the horizontal line
    // there, and below it the first payment, credit and term have their own divisions at x = 20
    // and 44. Rules ending at 40 run down to the bottom of the box.
    layout.header.controls = {
        Control::constant("Список клиентов в порядке очереди", {53, 1, 150, 6}, cyrTitle, true),
        Control::box({0, 10, tableWidth, 30}),
        vertical(11, 10, 31),
        vertical(27, 10, 31),
        vertical(68, 10, 40),
        vertical(110, 10, 40),
        vertical(171, 10, 40),
        horizontal(27, 19, 41),
        vertical(46, 19, 31),
        horizontal(0, 31, 68),
        vertical(20, 31, 40),
        vertical(44, 31, 40),
        horizontal(110, 19, 146),
        vertical(153, 19, 40),
        vertical(213, 19, 40),
        vertical(233, 19, 40),
        heading("№№", 0, 11, 18),
        heading("Идент.№", 11, 27, 18),
        heading("Договор", 27, 68, 12),
        heading("Дата", 27, 46, 23),
        heading("№", 46, 68, 23),
        heading("1-й взнос", 0, 20, 33),
        heading("Кредит", 20, 44, 33),
        heading("Срок кредита", 44, 68, 33),
        caption("Фамилия", 76, 15),
        caption("Имя", 76, 23),
        caption("Отчество", 76, 31),
        heading("Получаемое жилье", 110, 171, 12),
        caption("Кол-во комнат", 113, 21),
        caption("Этаж", 113, 27),
        caption("Район", 113, 33),
        heading("Пл.общ.", 153, 171, 21),
        heading("Пл.жилая", 153, 171, 27),
        heading("Цена м2", 153, 171, 33),
        heading("Сдаваемое жилье", 171, tableWidth, 12),
        caption("Кол-во комнат", 174, 21),
        caption("Этаж", 174, 27),
        caption("Район", 174, 33),
        heading("Пл.общ.", 213, 233, 21),
        heading("Пл.жилая", 213, 233, 27),
        heading("Цена м2", 213, 233, 33),
        heading("Цена общая", 233, tableWidth, 21),
    };
    // Exactly 133 / 19 = 7 clients fit a page, and the body ends at 57 + 133 = 190, clear of the
    // footer at 195. A detail only 1 mm taller would leave room for 6.
    layout.body = {tableLeft, 57, tableWidth, 133};
    layout.detail.rect = {0, 0, tableWidth, 19};
    // Values stand on three lines, y = 2, 7 and 12. On the left the last line belongs to the lower
    // row of headings: first payment, credit and term. The rule at 18 closes the block inside its
    // 19 mm.
    layout.detail.controls = {
        number("BAS:NUM", "@n4", 1, 2),
        number("BAS:NUM", "@n4", 14, 2),
        number("BAS:DATA", "@d6.", 29, 2, 17),
        textField("BAS:NUMK", "@s10", 48, 2, 19),
        textField("BAS:NOM", "@s20", 71, 2, 38),
        textField("BAS:PRENOM", "@s20", 71, 7, 38),
        textField("BAS:PAPA", "@s20", 71, 12, 38),
        number("BAS:KOLKOM", "@n1b", 115, 2),
        number("BAS:ETAG", "@n2b", 115, 7),
        textField("BAS:REGION", "@s20", 113, 12, 39),
        number("BAS:PLOB", "@n6.2b", 155, 2),
        number("BAS:CENAM2", "@n_5b", 155, 12),
        // nothing handed over: rooms and floor blank like the other values
        number("BAS:SDKOLKOM", "@n1b", 176, 2),
        number("BAS:SDETAG", "@n2b", 176, 7),
        textField("BAS:SDREGION", "@s20", 174, 12, 38),
        number("BAS:SDPLOB", "@n6.2b", 216, 2),
        number("BAS:SDCENAM2", "@n_5b", 216, 12),
        number("BAS:SDSUM", "@n_7b", 236, 2),
        number("BAS:SUM1", "@n_6b", 1, 12),
        number("BAS:KREDIT", "@n_7b", 22, 12),
        number("BAS:SKREDIT", "@n3", 47, 12),
        horizontal(0, 18, tableWidth),
    };
    layout.footer.rect = {tableLeft, 195, tableWidth, 5};
    // 119.5 + 17 / 2 = 128, half of the table width, so the counter's box is centred under the
    // table.
    layout.footer.controls = {Control::pageCounter(counterPicture, {119.5, 1, 17, 3}, counterFont)};

    ReportDefinition def;
    def.procedure = store::Procedure::ReportQueue;
    def.primary = store::FileId::Base;
    // The key decides the order in which clients are listed, so the queue order named in the title
    // rests on it.
    def.key = store::Base::PODBOR_KEY;
    def.countRecords = true;
    def.errorFile = "Base";
    // Nothing may touch layout after this move; the title and all the bands have to be set before
    // it.
    def.layout = std::move(layout);
    return def;
}

// The client contract: the client's values one under another at the left margin.
ReportDefinition contractReport() {
    ReportLayout layout;
    layout.name = "contract";
    layout.header.rect = {25, 20, 160, 10};
    layout.header.controls = {Control::constant("ДОГОВОР с ", {0, 1, 0, 6}, cyrTitle)};
    layout.body = {25, 35, 160, 235};
    // text selects the helper and with it the font: textField() when true, number() when false.
    struct Line {
        const char* name;
        const char* picture;
        bool text;
    };
    // nullptr: the empty line the contract keeps between groups
    const Line lines[] = {
        {"BAS:NUM", "@n4", false},        {"BAS:DATA", "@d6.", false},       {"BAS:NUMK", "@s10", true},
        {"BAS:NOM", "@s20", true},        {"BAS:PRENOM", "@s20", true},      {"BAS:PAPA", "@s20", true},
        {"BAS:PLOB", "@n6.2b", false},    {nullptr, nullptr, false},         {"BAS:CENAM2", "@n_5b", false},
        {"BAS:KOLKOM", "@n1", false},     {"BAS:ETAG", "@n2", false},        {"BAS:REGION", "@s20", true},
        {"BAS:SUM1", "@n_6b", false},     {"BAS:KREDIT", "@n_7b", false},    {"BAS:SKREDIT", "@n3", false},
        {"BAS:PASE", "@s15", true},       {"BAS:D_PASE", "@d6.", false},     {"BAS:VYDAN", "@s70", true},
        {"BAS:PROPISKA", "@s70", true},   {"BAS:D_PROPISKA", "@d6.", false}, {"BAS:SOCIAL", "@n1", false},
        {"BAS:SDKOLKOM", "@n1", false},   {"BAS:SDETAG", "@n2", false},      {"BAS:SDREGION", "@s20", true},
        {"BAS:SDCENAM2", "@n_5b", false}, {"BAS:SDSUM", "@n_7b", false},     {"BAS:SDPLOB", "@n6.2b", false},
        {nullptr, nullptr, false},        {"BAS:IND", "@n1", false},         {"BAS:SDIND", "@n1", false},
    };
    constexpr double lineStep = 6;
    double y = 1;
    for (const Line& line : lines) {
        if (line.name != nullptr) {
            layout.detail.controls.push_back(line.text ? textField(line.name, line.picture, 1, y, 150, 5)
                                                       : number(line.name, line.picture, 1, y, 0, 5));
        }
        // Stands outside the condition so that a nullptr entry still takes its 6 mm: BAS:PLOB is
        // at y = 37, the empty line at 43 and BAS:CENAM2 at 49.
        y += lineStep;
    }
    // The height follows the list: 30 entries bring y to 1 + 30 * 6 = 181, which makes the block
    // 183 mm high. The 235 mm body holds it once but not twice.
    layout.detail.rect = {0, 0, 160, y + 2};
    layout.footer.rect = {25, 280, 160, 5};
    layout.footer.controls = {Control::pageCounter(counterPicture, {71, 1, 17, 3}, counterFont)};

    ReportDefinition def;
    // PlainSheet replaces everything set on layout so far, its name included. The bands and fields
    // above therefore count only for the other choice, and a change to them does not show on the
    // plain sheet.
    if (contractLayout() == ContractLayout::PlainSheet) {
        layout = ContractSheetLayout(LoadContractTemplate("contract.txt"), false);
    }
    // Set after the possible replacement, which would otherwise overwrite it; both variants get
    // the same title this way.
    layout.title = "Договор с клиентом";
    def.procedure = store::Procedure::ReportContract;
    def.primary = store::FileId::Base;
    // The key, the filter and keyEquals all concern the client's number and numg, so change them
    // together.
    def.key = store::Base::NUM_KEY;
    def.filter = "BAS:num=numg";
    def.keyEquals = "numg";
    def.countRecords = false;
    def.errorFile = "Base";
    def.layout = std::move(layout);
    return def;
}

// The pair list: one record carries two clients, and the detail prints them one above the other
// with a single running number for the pair.
ReportDefinition podborReport() {
    ReportLayout layout = landscape("podbor");
    layout.title = "Список пар клиентов";
    // four pairs a page, the page number still on the sheet
    layout.header.rect = {tableLeft, 15, tableWidth, 45};
    // The title has the top 15 mm to itself. The box runs from 15 to 45, and its lower edge meets
    // the body at 15 + 45 = 60, so the first pair starts right under the headings.
    layout.header.controls = {
        Control::constant("Список пар клиентов", {53, 1, 150, 5}, cyrTitle, true),
        Control::box({0, 15, tableWidth, 30}),
        vertical(11, 15, 45),
        vertical(27, 15, 45),
        vertical(68, 15, 45),
        vertical(110, 15, 45),
        vertical(171, 15, 45),
        vertical(153, 25, 45),
        vertical(213, 25, 45),
        vertical(233, 25, 45),
        vertical(46, 36, 45),
        horizontal(110, 25, 146),
        horizontal(27, 36, 41),
        heading("№№", 0, 11, 28),
        heading("Идент.№", 11, 27, 28),
        heading("Договор", 27, 68, 28),
        heading("Дата", 27, 46, 39),
        heading("№", 46, 68, 39),
        caption("Фамилия", 76, 27),
        caption("Имя", 76, 33),
        caption("Отчество", 76, 39),
        heading("Получаемое жилье", 110, 171, 18),
        caption("Кол-во комнат", 115, 27),
        caption("Этаж", 115, 33),
        caption("Район", 115, 38),
        heading("Пл.общ.", 153, 171, 27),
        heading("Пл.жилая", 153, 171, 33),
        heading("Цена м2", 153, 171, 39),
        heading("Сдаваемое жилье", 171, tableWidth, 18),
        caption("Кол-во комнат", 182, 27),
        caption("Этаж", 182, 33),
        caption("Район", 182, 38),
        heading("Пл.общ.", 213, 233, 27),
        heading("Пл.жилая", 213, 233, 33),
        heading("Цена м2", 213, 233, 39),
        heading("Цена общая", 233, tableWidth, 27),
    };
    // 140 / 35 = 4 pairs exactly. The body ends at 200 and the footer at 201 + 5 = 206, within the
    // 210 mm height of a landscape A4 sheet, so little room is left to enlarge either.
    layout.body = {tableLeft, 60, tableWidth, 140};
    layout.detail.rect = {0, 0, tableWidth, 35};
    layout.detail.controls = {
        number("POD:N", "@n4", 1, 2),
        number("POD:NUM1", "@n4", 14, 2),
        number("POD:NUM2", "@n4", 14, 17),
        number("POD:DATA1", "@d6.", 29, 2),
        number("POD:DATA2", "@d6.", 29, 17, 19),
        textField("POD:NUMK1", "@s10", 48, 2),
        textField("POD:NUMK2", "@s10", 48, 17, 20),
        textField("POD:NOM1", "@s20", 71, 2),
        textField("POD:PRENOM1", "@s20", 71, 7, 38),
        textField("POD:PAPA1", "@s20", 71, 12, 38),
        textField("POD:NOM2", "@s20", 71, 17, 38, 5),
        textField("POD:PRENOM2", "@s20", 71, 22, 38, 5),
        textField("POD:PAPA2", "@s20", 71, 27, 38, 5),
        number("POD:KOLKOM1", "@n1b", 115, 2, 5),
        number("POD:ETAG1", "@n2b", 115, 7, 6),
        number("POD:KOLKOM2", "@n1b", 115, 17),
        number("POD:ETAG2", "@n2b", 115, 22),
        textField("POD:REGION1", "@s20", 115, 12, 38),
        textField("POD:REGION2", "@s20", 115, 27),
        number("POD:PLOB1", "@n6.2b", 155, 2),
        number("POD:CENAM21", "@n_5b", 155, 12, 12),
        number("POD:PLOB2", "@n6.2b", 155, 17, 13),
        number("POD:CENAM22", "@n_5b", 155, 27),
        number("POD:SDKOLKOM1", "@n1b", 173, 2),
        number("POD:SDETAG1", "@n2b", 173, 7, 6),
        number("POD:SDKOLKOM2", "@n1b", 173, 17, 5),
        number("POD:SDETAG2", "@n2b", 173, 22, 6),
        textField("POD:SDREGION1", "@s20", 173, 12, 38),
        textField("POD:SDREGION2", "@s20", 173, 27, 38),
        number("POD:SDPLOB1", "@n6.2b", 216, 2),
        number("POD:SDPLOB2", "@n6.2b", 216, 17),
        number("POD:SDCENAM21", "@n_5b", 217, 12),
        number("POD:SDCENAM22", "@n_5b", 217, 27),
        number("POD:SDSUM1", "@n_6b", 237, 2),
        number("POD:SDSUM2", "@n_6b", 237, 17),
        horizontal(0, 34, tableWidth),
    };
    layout.footer.rect = {tableLeft, 201, tableWidth, 5};
    layout.footer.controls = {Control::pageCounter(counterPicture, {119.5, 1, 17, 3}, counterFont)};

    ReportDefinition def;
    def.procedure = store::Procedure::ReportPodbor;
    def.primary = store::FileId::Podbor;
    def.key = store::Podbor::N_KEY;
    def.countRecords = true;
    def.errorFile = "Podbor";
    def.layout = std::move(layout);
    return def;
}

// The contract for a new dwelling: the client's values run down the left edge, and three fields of
// the variant stand beside the first of them, at x = 78 and 79.
ReportDefinition newContractReport() {
    ReportLayout layout;
    layout.name = "newcontract";
    layout.header.rect = {25, 25, 173, 15};
    layout.header.controls = {
        Control::constant("ДОГОВОР  на новое жилье с", {0, 1, 113, 5}, Font{"Arial Cyr", 10, true}, true)};
    layout.body = {25, 30, 150, 150};
    // One block of 138 mm fits the 150 mm body, a second one does not.
    layout.detail.rect = {0, 0, 173, 138};
    // Positions are written out here instead of being counted by a loop, in steps of 4 or 5 mm, so
    // a field put in between means moving those below it. The wider steps, 28 to 37 and 118 to
    // 127, leave an empty line at the same places as in contractReport().
    layout.detail.controls = {
        number("BAS:NUM", "@n4", 1, 1),
        number("BAS:DATA", "@d6.", 1, 6),
        textField("BAS:NUMK", "@s10", 1, 10),
        textField("BAS:NOM", "@s20", 1, 15),
        textField("BAS:PRENOM", "@s20", 1, 19),
        textField("BAS:PAPA", "@s20", 1, 24),
        number("BAS:PLOB", "@n6.2b", 1, 28),
        number("BAS:CENAM2", "@n_5b", 1, 37),
        number("BAS:KOLKOM", "@n1", 1, 42),
        number("BAS:ETAG", "@n2", 1, 46),
        textField("BAS:REGION", "@s20", 1, 51),
        number("BAS:SUM1", "@n_6b", 1, 55),
        number("BAS:KREDIT", "@n_7b", 1, 60),
        number("BAS:SKREDIT", "@n3", 1, 64),
        textField("BAS:PASE", "@s15", 1, 69),
        number("BAS:D_PASE", "@d6.", 1, 73),
        textField("BAS:VYDAN", "@s70", 1, 78),
        textField("BAS:PROPISKA", "@s70", 1, 82),
        number("BAS:D_PROPISKA", "@d6.", 1, 87),
        number("BAS:SOCIAL", "@n1", 1, 91),
        number("BAS:SDKOLKOM", "@n1", 1, 96),
        number("BAS:SDETAG", "@n2", 1, 100),
        textField("BAS:SDREGION", "@s20", 1, 105),
        number("BAS:SDCENAM2", "@n_5b", 1, 109),
        number("BAS:SDSUM", "@n_7b", 1, 114),
        number("BAS:SDPLOB", "@n6.2b", 1, 118),
        number("BAS:IND", "@n1", 1, 127),
        number("BAS:SDIND", "@n1", 1, 132),
        // the variant's fields at their natural size
        textField("VAR:NASVANIE", "@s20", 78, 1, 0, 0),
        textField("VAR:ADRES", "@s20", 79, 8, 0, 0),
        number("VAR:CENAM2", "@n_5b", 79, 15, 0, 0),
        horizontal(1, 138, 147),
    };
    layout.footer.rect = {25, 225, 173, 5};
    layout.footer.controls = {Control::pageCounter(counterPicture, {131, 1, 17, 3}, counterFont)};

    ReportDefinition def;
    // As in contractReport(), the plain sheet discards the layout built above. It differs in the
    // template file and in the second argument, true here and false there.
    if (contractLayout() == ContractLayout::PlainSheet) {
        layout = ContractSheetLayout(LoadContractTemplate("new-contract.txt"), true);
    }
    layout.title = "Договор на новое жильё";
    def.procedure = store::Procedure::ReportNewContract;
    def.primary = store::FileId::Base;
    def.key = store::Base::NUM_KEY;
    def.filter = "BAS:num=numg";
    def.keyEquals = "numg";
    def.countRecords = false;
    def.errorFile = "Variant";
    // The VAR: fields are not part of the client's record, so this report needs the variants
    // joined to it. The other three builders do not set this option.
    def.joinVariants = true;
    def.layout = std::move(layout);
    return def;
}

} // namespace fund::reports
