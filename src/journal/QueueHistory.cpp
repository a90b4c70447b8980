/*
 * Collects a client's queue history from the log and works out its present place from the client
 * file. QueueHistory walks the client's entries from the newest back, keeps those that touch the
 * queue order, reverses them and then asks placeNow for the place. The remaining functions turn a
 * step into display cells; the headers, the cells and historyDateColumn depend on one column order
 * and must change together.
 */
#include "journal/QueueHistory.h"

#include "journal/EntryText.h"
#include "platform/driver/File.h"
#include "platform/text/Cp1251.h"
#include "store/ThreadState.h"

#include <algorithm>

namespace fund::journal {

using driver::ErrorCode;
using store::FileId;

namespace {

// An exact match, letter case included, against the labels decoded from the log.
bool isQueueField(const std::string& label) {
    const auto& fields = queueFields();
    return std::find(fields.begin(), fields.end(), label) != fields.end();
}

// The client's place in the queue order as the file holds it now; 0 when not in it.
std::int64_t placeNow(store::ThreadState& state, int client, std::int64_t identity) {
    driver::File& base = state.file(FileId::Base);
    // The lookup goes through the state's BAS buffer, so whatever record it held is replaced.
    state.BAS.clear();
    state.BAS.NUM = client;
    base.get(store::Base::NUM_KEY);
    if (!state.error().ok()) {
        return 0;
    }
    const store::Base& c = state.BAS;
    // A client with all five queue fields blank is not in the queue, even though its record
    // exists.
    if (c.KREDIT.units() == 0 && c.SKREDIT.units() == 0 && c.DATA.isNull() && c.SOCIAL == 0 && c.SD == 0) {
        return 0;
    }
    const driver::FileDeclaration& declaration = store::Base::declaration();
    std::vector<std::string> texts(declaration.fields.size());
    std::vector<driver::StoredField> fields(declaration.fields.size());
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (declaration.fields[f].type == driver::FieldType::Text) {
            texts[f] = text::fromCp1251(text::trimRight(c.text(static_cast<int>(f))));
            fields[f].text = texts[f];
        } else {
            fields[f].number = c.number(static_cast<int>(f));
        }
    }
    // The place is one more than the number of records ahead: three before it make it fourth. That
    // keeps 0 free to mean "not in the queue".
    return base.countBefore(store::Base::PODBOR_KEY, fields, identity) + 1;
}

} // namespace

const std::vector<std::string>& queueFields() {
    static const std::vector<std::string> fields = {"KREDIT", "SKREDIT", "DATA", "SOCIAL", "SD"};
    return fields;
}

namespace {

// An added client has only a new value and a deleted one only an old value, so just that side is
// shown; a rewrite shows both. A field the step did not change gives an empty cell.
std::string changeOf(const QueueStep& step, const std::string& label) {
    for (const store::FieldChange& c : step.changes) {
        if (c.label == label) {
            return step.action == "rewrite" ? c.before + " → " + c.after
                                            : (step.action == "add" ? c.after : c.before);
        }
    }
    return {};
}

} // namespace

const std::vector<std::string>& historyHeaders() {
    static const std::vector<std::string> headers = {
        "Дата",   "Время",  "Оператор",      "Станция",     "Источник", "Действие",
        "Кредит", "Срок",   "Дата договора", "Соц. статус", "Сдаёт",    "Место"};
    return headers;
}

std::string placeText(std::int64_t place) {
    return place == 0 ? "—" : std::to_string(place);
}

// Cells follow historyHeaders() one for one. An action other than add or delete is worded as a
// change.
std::vector<std::string> historyCells(const QueueStep& step) {
    return {dateText(step.date),
            step.time,
            step.operatorName,
            step.host,
            step.actor,
            step.action == "add"      ? "добавлен"
            : step.action == "delete" ? "удалён"
                                      : "изменён",
            changeOf(step, "KREDIT"),
            changeOf(step, "SKREDIT"),
            changeOf(step, "DATA"),
            changeOf(step, "SOCIAL"),
            changeOf(step, "SD"),
            placeText(step.placeBefore) + " → " + placeText(step.placeAfter)};
}

QueueHistoryResult QueueHistory(store::ThreadState& state, int client) {
    QueueHistoryResult result;
    driver::File& log = state.file(FileId::Zhurnal);
    store::Zhurnal& z = state.ZHU;
    z.clear();
    z.NUM = client;
    // Positions past the client's highest entry number, so that the first next() brings its newest
    // entry.
    z.NOMER.setUnits(999999999999); // the newest of the client's entries first
    log.setKeyValue(store::Zhurnal::NUM_KEY);
    std::int64_t identity = 0;
    for (;;) {
        log.next();
        // The log goes on to other clients after this one, so a different NUM ends the walk just
        // as the end of the file does.
        if (state.error().code == ErrorCode::RecordNotAvailable ||
            (state.error().ok() && z.NUM.units() != client)) {
            break;
        }
        if (!state.error().ok()) {
            // A failed read leaves ok false, and the callers then say the log was not read instead
            // of giving a place.
            return result;
        }
        if (z.FILE.trimmedBytes() != "Base") {
            continue;
        }
        // Taken from the newest Base entry that has a record number, before the filtering below,
        // so even an entry that yields no step can supply it.
        if (identity == 0) {
            identity = z.RECNO.units();
        }
        QueueStep step;
        step.action = z.ACTION.utf8();
        for (store::FieldChange& change : store::decodeChanges(z.IZMEN.utf8())) {
            if (isQueueField(change.label)) {
                step.changes.push_back(std::move(change));
            }
        }
        // Additions and deletions are kept even without queue fields, since they bring the client
        // in or take it out.
        if (step.changes.empty() && step.action == "rewrite") {
            continue; // a change of the client that leaves its place alone
        }
        step.entry = z.NOMER.units();
        step.date = z.DATA;
        step.time = z.VREMYA.utf8();
        step.operatorName = z.OPERATOR.utf8();
        step.host = z.HOST.utf8();
        step.actor = z.ACTOR.utf8();
        step.placeBefore = z.POZ1.units();
        step.placeAfter = z.POZ2.units();
        result.steps.push_back(std::move(step));
    }
    // Read newest first, shown oldest first.
    std::reverse(result.steps.begin(), result.steps.end());
    result.placeNow = placeNow(state, client, identity);
    result.ok = true;
    return result;
}

} // namespace fund::journal
