/*
 * Brings clients in from a sheet in two steps. CheckClients maps the header row to client fields,
 * runs each row through RowChecker and returns a plan: the good clients, the refused lines with
 * their reasons and the districts to add. StoreClients then writes that plan in one transaction,
 * districts before clients, and rolls everything back on a failure. Both steps work through the
 * record buffers and the last error of the given ThreadState, so an error has to be read before
 * the next file operation.
 */
#include "office/ClientImport.h"

#include "platform/driver/File.h"
#include "platform/text/Cp1251.h"
#include "queue/ClientRules.h"
#include "queue/NumberNewClient.h"
#include "store/OpenFiles.h"
#include "store/ChangeLog.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace fund::office {
namespace {

using store::FileId;

// What a column header stands for: a field of the client, or a column that is not taken.
struct Column {
    // Compared after trimming and folding. Several headers may lead to one field, as "Кредит" and
    // "Сумма кредита" do, because the saved list and the form word them differently.
    const char* header;
    const char* label; // nullptr: not taken
    // Shown in brackets beside the header in the list of ignored columns; it is used only when
    // label is nullptr.
    const char* why = "";
};

// The saved client list's headers first, then the client form's prompts.
const Column columns[] = {
    {"№", nullptr, "номер дается заново, как в форме клиента"},
    {"now", "NOW"},
    {"Дата", "DATA"},
    {"Фамилия", "NOM"},
    {"Имя", "PRENOM"},
    {"Отчество", "PAPA"},
    {"п", "IND"},
    {"Получаемые: Ком", "KOLKOM"},
    {"Получаемые: Этаж", "ETAG"},
    {"Получаемые: Район", "REGION"},
    {"с", "SDIND"},
    {"Сдаваемые: Ком", "SDKOLKOM"},
    {"Сдаваемые: Этаж", "SDETAG"},
    {"Сдаваемые: Район", "SDREGION"},
    {"Кредит", "KREDIT"},
    {"Срок", "SKREDIT"},
    {"1 взнос", nullptr, "вычисляется, как в форме клиента"},
    {"Полож.", "SOCIAL"},
    {"№ контракта", "NUMK"},
    {"Дата контракта", "DATA"},
    {"№ паспорта", "PASE"},
    {"Дата выдачи", "D_PASE"},
    {"Кем выдан", "VYDAN"},
    {"Место прописки", "PROPISKA"},
    {"Дата прописки", "D_PROPISKA"},
    {"Социальное положение", "SOCIAL"},
    {"Только новое жилье", "NOW"},
    {"Получаемые: Общая площадь", "PLOB"},
    {"Получаемые: Стоимость м.кв.", "CENAM2"},
    {"Сумма кредита", "KREDIT"},
    {"Срок кредита (мес)", "SKREDIT"},
    {"Сдаваемые: Общая площадь", "SDPLOB"},
    {"Сдаваемые: Общая стоимость", "SDSUM"},
};

// Headers and district names share this one folding, so both are matched by the same rule.
std::string folded(const std::string& utf8) {
    return text::foldUtf8(utf8);
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    // When nothing but blanks is found, the substr is not evaluated, so the npos positions do no
    // harm.
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Returns the entry even when its column is not taken, so the caller can tell a column left out on
// purpose from an unknown one (nullptr).
const Column* columnNamed(const std::string& header) {
    const std::string h = folded(trimmed(header));
    for (const Column& c : columns) {
        if (folded(c.header) == h) {
            return &c;
        }
    }
    return nullptr;
}

// Brings each kind of cell to text, so that a real number or date passes through the same picture
// and rules as a typed one. A date becomes day.month.year without leading zeros, for example
// 5.3.2024; an empty cell or a null date gives an empty text.
std::string cellText(const Cell& cell) {
    if (const auto* s = std::get_if<std::string>(&cell)) {
        return *s;
    }
    if (const auto* n = std::get_if<numbers::Decimal>(&cell)) {
        return n->toString();
    }
    if (const auto* d = std::get_if<dates::Date>(&cell)) {
        if (d->isNull()) {
            return {};
        }
        const dates::YearMonthDay ymd = d->ymd();
        return std::to_string(ymd.day) + "." + std::to_string(ymd.month) + "." + std::to_string(ymd.year);
    }
    return {};
}

// A number typed with a decimal comma and spaces between thousands, as a Russian sheet has it.
std::string asNumber(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A no-break space is the two bytes C2 A0 in UTF-8, so its second byte is skipped as well,
        // while a plain space takes one step. "1 234,5" becomes "1234.5" with either kind.
        if (text[i] == ' ' || text.compare(i, 2, "\xC2\xA0") == 0) {
            i += text[i] == ' ' ? 0 : 1;
            continue;
        }
        out += text[i] == ',' ? '.' : text[i];
    }
    return out;
}

bool isEmptyRow(const Row& row) {
    // A row without cells counts as empty too, because all_of is true for an empty range.
    return std::all_of(row.begin(), row.end(), [](const Cell& c) { return trimmed(cellText(c)).empty(); });
}

// Puts a parsed value into the field of the buffer.
bool assign(store::Base& client, int field, const picture::Value& value) {
    driver::RecordBuffer& buffer = client;
    const driver::FieldDeclaration& f = store::Base::declaration().fields[static_cast<std::size_t>(field)];
    if (const auto* s = std::get_if<std::string>(&value)) {
        const auto cp = text::toCp1251(*s);
        // The comma expression runs setText only when the conversion succeeded and then yields
        // true.
        return cp && (buffer.setText(field, *cp), true);
    }
    if (const auto* d = std::get_if<dates::Date>(&value)) {
        buffer.setNumber(field, d->dayNumber());
        return true;
    }
    const auto& n = std::get<numbers::Decimal>(value);
    // The buffer takes whole units, so the value is first brought to the field's own number of
    // places: 12.5 in a Decimal field with 2 places is stored as 1250. Fields of other types get 0
    // places.
    const int places = f.type == driver::FieldType::Decimal ? f.places : 0;
    const numbers::Decimal scaled = n.rescaled(places);
    buffer.setNumber(field, scaled.units());
    return true;
}

// Checks rows one after another against the rules of the client form. A single checker serves the
// whole table, so the answers about districts carry over from row to row.
class RowChecker {
public:
    RowChecker(store::ThreadState& state, bool addDistricts) : m_state(state), m_addDistricts(addDistricts) {}

    // Empty reasons: the client is good.
    std::vector<std::string> check(const std::vector<std::pair<const Column*, std::string>>& cells,
                                   store::Base& client, std::vector<std::string>& newDistricts) {
        std::vector<std::string> reasons;
        // Clears what the previous use left in the buffer; fields without a column in the sheet
        // keep these empty values.
        client = store::Base{};
        std::optional<picture::Value> price;
        std::optional<picture::Value> handedOverTotal;
        for (const auto& [column, text] : cells) {
            // The result is used without a test, so each label in columns has to be a field the
            // client rules know.
            const queue::ClientField* rule = queue::clientField(column->label);
            const auto picture = picture::Picture::compile(rule->picture);
            // Only number pictures get the comma and space treatment; in a name or an address
            // those characters are part of the text.
            const std::string typed = picture->kind() == picture::Kind::Number ? asNumber(text) : text;
            const picture::ParseResult parsed = picture->parse(typed);
            // A bad cell adds its reason and the loop goes on, so the operator sees all faulty
            // cells of a row at once.
            if (!parsed.value) {
                reasons.push_back(std::string(column->header) + ": «" + text + "» — " + parsed.error);
                continue;
            }
            const std::string_view label = column->label;
            // Room counts and flags have limits the picture alone does not express. Other fields
            // pass with an empty text.
            const std::string refused = label == "KOLKOM" || label == "SDKOLKOM"
                                            ? queue::checkRooms(*parsed.value)
                                        : label == "IND" || label == "SDIND" ? queue::checkFlag(*parsed.value)
                                                                             : std::string();
            if (!refused.empty()) {
                reasons.push_back(std::string(column->header) + ": " + refused);
                continue;
            }
            const int field = store::Base::declaration().fieldIndex(column->label);
            if (!assign(client, field, *parsed.value)) {
                reasons.push_back(std::string(column->header) +
                                  ": знаки, которых нет в кодировке Windows-1251");
            }
            // The price and the handed-over total are checked against the whole client, so they
            // wait until each cell is in the buffer. This makes the result independent of the
            // column order.
            if (std::string_view(column->label) == "CENAM2") {
                price = parsed.value;
            } else if (std::string_view(column->label) == "SDSUM") {
                handedOverTotal = parsed.value;
            }
        }
        // The checks below compare fields with each other, and a client with cells missing would
        // give misleading reasons.
        if (!reasons.empty()) {
            return reasons;
        }
        checkRange(reasons, "now", client.NOW, 1, 1);
        checkRange(reasons, "Социальное положение", client.SOCIAL, 1, 2);
        if (price) {
            addIfAny(reasons, queue::checkPrice(client, *price));
        }
        if (handedOverTotal) {
            addIfAny(reasons, queue::checkHandedOverTotal(client, *handedOverTotal));
        }
        checkDistrict(reasons, client.REGION, newDistricts);
        checkDistrict(reasons, client.SDREGION, newDistricts);
        // Fills in the calculated fields last, from the values the sheet gave. A client returned
        // together with reasons is dropped by CheckClients.
        queue::computeClient(client);
        return reasons;
    }

private:
    // What the form's check box and options cannot hold; 0 means not given.
    static void checkRange(std::vector<std::string>& reasons, const char* what, int value, int low,
                           int high) {
        // The limits include both ends. SOCIAL 3 with 1 to 2 gives "3 — допускается 1–2"; when
        // both ends are equal, as for "now", just the one number is named.
        if (value != 0 && (value < low || value > high)) {
            reasons.push_back(std::string(what) + ": " + std::to_string(value) + " — допускается " +
                              std::to_string(low) + (low == high ? "" : "–" + std::to_string(high)));
        }
    }
    static void addIfAny(std::vector<std::string>& reasons, std::string reason) {
        if (!reason.empty()) {
            reasons.push_back(std::move(reason));
        }
    }
    // Looks a district up by key and remembers the answer under its folded name, so a name
    // repeated over many rows is read from the file once.
    bool known(const text::FixedString<20>& district) {
        const std::string key = folded(district.utf8());
        if (const auto it = m_known.find(key); it != m_known.end()) {
            return it->second;
        }
        // The keyed read takes its search value from the shared REG buffer, so a call overwrites
        // what that buffer held.
        m_state.REG.REGION = district;
        m_state.file(FileId::Region).get(store::Region::REG_KEY);
        return m_known[key] = m_state.error().ok();
    }
    void checkDistrict(std::vector<std::string>& reasons, const text::FixedString<20>& district,
                       std::vector<std::string>& newDistricts) {
        // A client may leave the district blank; that is neither looked up nor refused.
        if (district.isBlank() || known(district)) {
            return;
        }
        const std::string name = district.utf8();
        if (!m_addDistricts) {
            reasons.push_back("район «" + name + "» нет в справочнике районов");
            return;
        }
        const std::string key = folded(name);
        if (m_added.insert(key).second) {
            newDistricts.push_back(name);
        }
    }

    // Held by reference: the state has to outlive the checker.
    store::ThreadState& m_state;
    bool m_addDistricts;
    // Folded district name to whether the directory has it, remembered for the life of the
    // checker, which is one CheckClients call.
    std::map<std::string, bool> m_known;
    std::set<std::string> m_added;
};

} // namespace

// Gives the headers in table order, without the columns that are recognised but not taken.
// Different headers for one field are all listed.
std::vector<std::string> importedColumnNames() {
    std::vector<std::string> out;
    for (const Column& c : columns) {
        if (c.label != nullptr) {
            out.emplace_back(c.header);
        }
    }
    return out;
}

// Errors of the table as a whole go into plan.error and end the check; errors of a row go into
// plan.refused, and the next row is still checked.
ClientImportPlan CheckClients(store::ThreadState& state, const SheetTable& table, bool addDistricts) {
    ClientImportPlan plan;
    if (!table.error.empty()) {
        plan.error = table.error;
        return plan;
    }
    if (table.rows.empty()) {
        plan.error = "в файле нет строки заголовков";
        return plan;
    }
    std::vector<const Column*> taken;
    // Holds field labels, not headers, so two differently worded columns for one field collide.
    // The leftmost wins: after "Кредит", a column "Сумма кредита" is reported as ignored.
    std::set<std::string> seen;
    for (const Cell& cell : table.rows[0]) {
        const std::string header = trimmed(cellText(cell));
        const Column* column = header.empty() ? nullptr : columnNamed(header);
        if (column != nullptr && column->label != nullptr && !seen.insert(column->label).second) {
            plan.ignoredColumns.push_back(header + " (поле уже взято из другого столбца)");
            column = nullptr;
        } else if (column != nullptr && column->label == nullptr) {
            plan.ignoredColumns.push_back(header + " (" + column->why + ")");
        } else if (column == nullptr && !header.empty()) {
            plan.ignoredColumns.push_back(header + " (неизвестный столбец)");
        }
        // Each header cell adds one entry, nullptr when it is not taken, so an index in taken is
        // also the cell index in the rows below.
        taken.push_back(column != nullptr && column->label != nullptr ? column : nullptr);
    }
    if (std::none_of(taken.begin(), taken.end(), [](const Column* c) { return c != nullptr; })) {
        plan.error = "в строке заголовков нет ни одного известного столбца (ожидаются названия, как в "
                     "сохраненном списке клиентов: Фамилия, Имя, Отчество, Кредит…)";
        return plan;
    }
    // Keeps the files open for the whole loop, because the checker reads districts from them.
    const store::ProcedureFiles files(state, store::Procedure::UpdateBase);
    RowChecker checker(state, addDistricts);
    // Row 0 is the header. The first empty row ends the data, so totals or notes below it are not
    // read.
    for (std::size_t r = 1; r < table.rows.size() && !isEmptyRow(table.rows[r]); ++r) {
        std::vector<std::pair<const Column*, std::string>> cells;
        // A row may be shorter than the header; its missing cells are not passed on and the fields
        // stay empty.
        for (std::size_t c = 0; c < taken.size() && c < table.rows[r].size(); ++c) {
            if (taken[c] != nullptr) {
                cells.emplace_back(taken[c], trimmed(cellText(table.rows[r][c])));
            }
        }
        store::Base client;
        std::vector<std::string> districts;
        std::vector<std::string> reasons = checker.check(cells, client, districts);
        const int line = static_cast<int>(r) + 1;
        if (reasons.empty()) {
            plan.clients.push_back(client);
            // Runs parallel to clients, so StoreClients can name the sheet line of a client it
            // fails to write.
            plan.lines.push_back(line);
            plan.newDistricts.insert(plan.newDistricts.end(), districts.begin(), districts.end());
        } else {
            plan.refused.push_back({line, std::move(reasons)});
        }
    }
    return plan;
}

// Numbering reads the pairs and variants too; no file can be opened inside the transaction.
constexpr FileId storedFiles[] = {FileId::Base, FileId::Region, FileId::Podbor, FileId::Variant};

// Returns an empty text on success, otherwise the reason in words. Either the whole plan is stored
// or none of it.
std::string StoreClients(store::ThreadState& state, const ClientImportPlan& plan) {
    const store::ProcedureFiles files(state, storedFiles);
    // the log names the import as the source of each client and district it adds
    const store::ActorScope actor(state, "ImportClients");
    driver::File& base = state.file(FileId::Base);
    driver::File& regions = state.file(FileId::Region);
    // Only the two files that are written take part in the transaction; pairs and variants are
    // just read.
    driver::File* written[] = {&base, &regions};
    state.connection().beginTransaction(written, 5);
    if (!state.error().ok()) {
        return "файлы заняты другой программой: " + state.error().text;
    }
    // The text is put together before the rollback, since that uses the same connection and could
    // replace the error. The driver's own text is added only when there is one.
    const auto fail = [&state](const std::string& what) {
        const std::string error =
            what + ": " + state.error().text +
            (state.error().driverText.empty() ? "" : " (" + state.error().driverText + ")");
        state.connection().rollback();
        return error + ". Ничего не загружено.";
    };
    for (const std::string& name : plan.newDistricts) {
        // Without this, fields of the record last held in the buffer would be stored with the new
        // district.
        state.REG.clear();
        (void)state.REG.REGION.setUtf8(name);
        regions.add();
        if (!state.error().ok()) {
            return fail("район «" + name + "» не добавлен");
        }
    }
    for (std::size_t i = 0; i < plan.clients.size(); ++i) {
        // Asked for anew for each client, after the previous one was added, so that the numbering
        // can take that record into account. A negative result means the read failed.
        const std::int64_t number = queue::NextClientNumber(state);
        if (number < 0) {
            return fail("номер клиента не читается");
        }
        // Comes after the numbering, which works on the same state. It replaces the whole buffer,
        // so the number has to be set after it.
        state.BAS = plan.clients[i];
        // Fails when the number does not fit the field. That is no file error, so there is no
        // driver text to report, and the rollback is done here instead of through fail.
        if (!state.BAS.NUM.assign(numbers::Decimal(number))) {
            state.connection().rollback();
            return "все номера клиентов заняты. Ничего не загружено.";
        }
        base.add();
        if (!state.error().ok()) {
            return fail("клиент из строки " + std::to_string(plan.lines[i]) + " не записан");
        }
    }
    state.connection().commit();
    // The commit can fail as well, and until it succeeds nothing counts as loaded.
    if (!state.error().ok()) {
        return fail("загрузка не завершена");
    }
    return {};
}

} // namespace fund::office
