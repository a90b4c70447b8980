/*
 * Turns the record changes a connection reports into Zhurnal entries, each numbered one past the
 * newest entry and hashed together with that entry's hash. A reported change takes one of two
 * paths, chosen by the innermost actor: it is described field by field and appended at once, or it
 * is tallied in memory and written as summary entries when the transaction is committing. Both
 * paths, and the standalone note, go through readHead before append, which relies on the cached
 * head. They build the entry in the thread's shared ZHU record, so its earlier contents are lost.
 * The head, the tallies and the count of queue places last for one transaction and are dropped on
 * commit and on rollback.
 */
#include "store/ChangeLog.h"

#include "platform/dates/Date.h"
#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "platform/numbers/Decimal.h"
#include "platform/system/Workstation.h"
#include "platform/text/Cp1251.h"
#include "store/ChangeLines.h"
#include "store/EntryHash.h"
#include "store/ThreadState.h"

#include <cstdio>

namespace fund::store {
namespace {

using driver::ChangeKind;
using driver::ErrorCode;
using driver::FieldType;

// A place in the queue is a count over the queue key, as long as the place is far: a
// transaction of more changes than this (an import, a generated file) leaves places out.
constexpr int placedChanges = 16;

// IZMEN keeps this much of a run's summary per entry; the rest goes on in further entries.
constexpr std::size_t summaryChunk = 15000;

// Sets a text field from UTF-8, dropping what the code page cannot hold rather than the entry.
template <std::size_t N> void setText(text::FixedString<N>& field, std::string_view utf8) {
    if (field.setUtf8(utf8)) {
        return;
    }
    std::string kept;
    for (char c : utf8) {
        kept += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    }
    const auto bytes = text::toCp1251(kept);
    field.setBytes(bytes ? *bytes : std::string());
}

std::string formatValue(const driver::FieldDeclaration& field, const driver::StoredField& value) {
    switch (field.type) {
    case FieldType::Text:
        return std::string(value.text);
    case FieldType::Decimal:
        return numbers::Decimal::fromUnits(value.number, field.places).toString();
    case FieldType::Byte:
        return std::to_string(value.number);
    case FieldType::Date: {
        // Day number zero is the empty date; it gives an empty string and is not converted to a
        // calendar day.
        if (value.number == 0) {
            return {};
        }
        const auto ymd = dates::Date::fromDayNumber(static_cast<std::int32_t>(value.number)).ymd();
        char text[16];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", ymd.day, ymd.month, ymd.year);
        return text;
    }
    }
    return {};
}

// Blank means only spaces for text and zero for the other types, so a stored zero and a value not
// filled in look the same here.
bool isBlank(const driver::StoredField& value, FieldType type) {
    return type == FieldType::Text ? text::trimRight(value.text).empty() : value.number == 0;
}

const char* actionName(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Added:
        return "add";
    case ChangeKind::Rewritten:
        return "rewrite";
    case ChangeKind::Erased:
        return "delete";
    }
    return "";
}

// A rewrite lists the fields whose stored value differs. An add or a delete has one side only and
// lists the fields that are not blank: adding a record with NUM 7 and KREDIT 0 gives a line for
// NUM, with an empty old value, and none for KREDIT. A side that is present must hold its fields
// in the declaration's order, since one index serves both.
std::vector<FieldChange> fieldChanges(const driver::FileDeclaration& declaration,
                                      const driver::Change& change) {
    std::vector<FieldChange> changes;
    for (std::size_t f = 0; f < declaration.fields.size(); ++f) {
        const driver::FieldDeclaration& field = declaration.fields[f];
        const bool hasBefore = !change.before.empty();
        const bool hasAfter = !change.after.empty();
        if (hasBefore && hasAfter) {
            // Text fields keep their value in text and the others in number; comparing both
            // members spares a switch on the type.
            if (change.before[f].number == change.after[f].number &&
                change.before[f].text == change.after[f].text) {
                continue;
            }
        } else if ((hasBefore && isBlank(change.before[f], field.type)) ||
                   (hasAfter && isBlank(change.after[f], field.type))) {
            continue;
        }
        changes.push_back({field.label, hasBefore ? formatValue(field, change.before[f]) : std::string(),
                           hasAfter ? formatValue(field, change.after[f]) : std::string()});
    }
    return changes;
}

// The record as it is after the change, or as it was before a delete.
std::span<const driver::StoredField> recordOf(const driver::Change& change) {
    return change.after.empty() ? change.before : change.after;
}

// Gives the raw stored units, without applying decimal places, and 0 when the file has no such
// field, so callers need not know which files have it.
std::int64_t numberOf(const driver::FileDeclaration& declaration, std::span<const driver::StoredField> record,
                      std::string_view label) {
    const int f = declaration.fieldIndex(label);
    return f < 0 ? 0 : record[static_cast<std::size_t>(f)].number;
}

// What names the record for a reader: a client's number, a pair's number, a building.
std::int64_t tallyNumber(const driver::Change& change) {
    const driver::FileDeclaration& declaration = change.file.declaration();
    const auto record = recordOf(change);
    // N wins over NUM when a file has both. readsPartly asks for its field in the same order, and
    // the two must stay in step, or a summary would read a number it had not asked for.
    if (declaration.fieldIndex("N") >= 0) {
        return numberOf(declaration, record, "N");
    }
    if (declaration.fieldIndex("NUM") >= 0) {
        return numberOf(declaration, record, "NUM");
    }
    return change.identity;
}

// "1-3 7 9-12": the numbers of a run's records, short even when they are many.
std::string ranges(const std::set<std::int64_t>& numbers) {
    std::string out;
    // The set is sorted and free of duplicates, so consecutive numbers are neighbours. The inner
    // loop moves the iterator itself, which is why the for has no step: with 1, 2, 3, 7 it stops
    // at 7 with first 1 and last 3, writes "1-3" and goes on from 7.
    for (auto it = numbers.begin(); it != numbers.end();) {
        const std::int64_t first = *it;
        std::int64_t last = first;
        while (++it != numbers.end() && *it == last + 1) {
            ++last;
        }
        if (!out.empty()) {
            out += ' ';
        }
        out += std::to_string(first);
        if (last != first) {
            out += '-';
            out += std::to_string(last);
        }
    }
    return out;
}

bool touchesQueue(const std::vector<FieldChange>& changes) {
    for (const FieldChange& change : changes) {
        // These are the same five fields that the place calculation in describe tests for zero; a
        // field added to one list belongs in the other too.
        for (const char* label : {"KREDIT", "SKREDIT", "DATA", "SOCIAL", "SD"}) {
            if (change.label == label) {
                return true;
            }
        }
    }
    return false;
}

std::string fieldList(const std::vector<FieldChange>& changes) {
    // A space stands on both sides of each label, so a search for " NUM " finds the whole label
    // and does not match NUM1 or NUM2.
    std::string out = " ";
    for (const FieldChange& change : changes) {
        out += change.label + " ";
    }
    return out;
}

} // namespace

ChangeLog::ChangeLog(ThreadState& state) : m_state(state) {}

void ChangeLog::pushActor(std::string label, Detail detail) {
    m_actors.push_back({std::move(label), detail});
}

void ChangeLog::popActor() {
    if (!m_actors.empty()) {
        m_actors.pop_back();
    }
}

std::string ChangeLog::actor() const {
    return m_actors.empty() ? std::string("?") : m_actors.back().label;
}

bool ChangeLog::summarising() const {
    // Only the innermost actor decides: an EveryChange scope opened inside a Summary run logs its
    // changes one by one until it ends.
    return !m_actors.empty() && m_actors.back().detail == Detail::Summary && !m_runsInDetail;
}

driver::File* ChangeLog::prepareWrite() {
    driver::File& log = m_state.file(FileId::Zhurnal);
    if (!m_open) {
        // Opened once for the thread's life, so it is attached before any transaction.
        if (!log.isOpen()) {
            // Only a missing file leads to creating one; other errors return null and stay in the
            // thread's state, where note reads the reason.
            log.open(driver::ReadWriteDenyNone);
            if (m_state.error().code == ErrorCode::FileNotFound) {
                log.create();
                if (m_state.error().ok()) {
                    log.open(driver::ReadWriteDenyNone);
                }
            }
            if (!m_state.error().ok()) {
                return nullptr;
            }
        }
        // The log is counted as open once per ChangeLog, also when the file was already open;
        // m_open keeps later calls from counting again.
        ++m_state.openCount(FileId::Zhurnal);
        m_open = true;
    }
    return &log;
}

bool ChangeLog::observes(std::string_view diskName) const {
    // The log leaves out its own file; otherwise adding an entry would itself be a change to log,
    // and so on without end.
    return diskName != store::diskName(FileId::Zhurnal);
}

bool ChangeLog::changed(const driver::Change& change) {
    if (summarising()) {
        tally(change);
        return true;
    }
    if (!readHead()) {
        return false;
    }
    Zhurnal& entry = m_state.ZHU;
    // Cleared only after readHead, because reading the newest entry fills this same ZHU record.
    entry.clear();
    if (!describe(change, entry)) {
        return true; // a rewrite that changed nothing
    }
    return append(entry);
}

// A summary tallies the record's number and the fields that changed.
bool ChangeLog::readsPartly(const driver::File& file, std::vector<int>& alsoSeen) const {
    if (!summarising()) {
        return false;
    }
    const driver::FileDeclaration& declaration = file.declaration();
    for (const char* number : {"N", "NUM"}) {
        if (const int field = declaration.fieldIndex(number); field >= 0) {
            alsoSeen.push_back(field);
            break;
        }
    }
    return true;
}

bool ChangeLog::committing() {
    // The summary must be written before the tallies are cleared. The state is reset even when
    // writing fails, so nothing carries over into the next transaction.
    const bool ok = m_tallies.empty() || writeSummary();
    m_tallies.clear();
    m_head.reset();
    m_placedInTransaction = 0;
    return ok;
}

void ChangeLog::rolledBack() {
    // The tallied changes were undone, so no summary may mention them, and a head taken from an
    // entry that was rolled back would break the numbering and the hash chain.
    m_tallies.clear();
    m_head.reset();
    m_placedInTransaction = 0;
}

bool ChangeLog::readHead() {
    if (m_head) {
        return true;
    }
    driver::File& log = m_state.file(FileId::Zhurnal);
    log.setKeyOrder(Zhurnal::NOMER_KEY);
    log.next(); // the newest
    // No record means an empty log: the head becomes number 0 with an empty hash, and the first
    // entry gets number 1. Other errors fail the change.
    if (m_state.error().code == ErrorCode::RecordNotAvailable) {
        m_head = Head{};
        return true;
    }
    if (!m_state.error().ok()) {
        return false;
    }
    m_head = Head{m_state.ZHU.NOMER.units(), std::string(m_state.ZHU.HASH.trimmedBytes())};
    return true;
}

void ChangeLog::fillCommon(Zhurnal& entry) const {
    const platform::LocalTime now = platform::localNow();
    if (const auto date = dates::Date::fromYmd(now.year, now.month, now.day)) {
        entry.DATA = *date;
    }
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", now.hour, now.minute, now.second,
                  now.millisecond);
    entry.VREMYA.setBytes(time);
    // Read once per process and shared by its threads, while the server role below is asked for on
    // each entry.
    static const std::string host = platform::hostName();
    static const std::string account = platform::userName();
    // on a server the operator is the role the server checked, whoever runs the program
    const std::string role = m_state.connection().serverRole();
    setText(entry.HOST, host);
    setText(entry.OPERATOR, role.empty() ? account : role);
    setText(entry.ACTOR, actor());
}

bool ChangeLog::describe(const driver::Change& change, Zhurnal& entry) {
    const driver::FileDeclaration& declaration = change.file.declaration();
    const std::vector<FieldChange> changes = fieldChanges(declaration, change);
    // False tells changed to append nothing. An add or a delete is logged even if all its fields
    // are blank.
    if (change.kind == ChangeKind::Rewritten && changes.empty()) {
        return false;
    }
    fillCommon(entry);
    entry.FILE.setBytes(declaration.label);
    entry.ACTION.setBytes(actionName(change.kind));
    entry.RECNO.setUnits(change.identity);
    const auto record = recordOf(change);
    // A file with a NUM1 field is treated as holding pairs: NUM1 goes into the entry's NUM and
    // NUM2 into NUM2. In other files NUM is taken as it is, and an absent field gives 0.
    const bool pair = declaration.fieldIndex("NUM1") >= 0;
    entry.NUM.setUnits(numberOf(declaration, record, pair ? "NUM1" : "NUM"));
    entry.NUM2.setUnits(numberOf(declaration, record, "NUM2"));
    entry.N.setUnits(numberOf(declaration, record, "N"));
    if (const int building = declaration.fieldIndex("NASVANIE"); building >= 0) {
        setText(entry.NASVANIE, record[static_cast<std::size_t>(building)].text);
        if (declaration.fieldIndex("ETAG") >= 0) {
            entry.ETAG = static_cast<Byte>(numberOf(declaration, record, "ETAG"));
        }
    }
    setText(entry.POLYA, fieldList(changes));
    const std::string lines = encodeChanges(changes);
    const auto bytes = text::toCp1251(lines);
    // If the lines cannot be converted to the code page they are stored unconverted, so the entry
    // is still written.
    entry.IZMEN.setBytes(bytes ? *bytes : lines);
    // The counter comes last in the condition, so it counts only Base changes that touch the
    // queue. The 16th such change in a transaction still gets its places; the 17th leaves POZ1 and
    // POZ2 as cleared.
    if (declaration.diskName == diskName(FileId::Base) && touchesQueue(changes) &&
        ++m_placedInTransaction <= placedChanges) {
        // the place in the queue before and after, so the history shows each move
        const auto place = [&](std::span<const driver::StoredField> fields) -> std::int64_t {
            // Place 0 means not in the queue: the record is absent on that side, or all five queue
            // fields are zero. Otherwise the place is one more than the records ahead, so four
            // ahead gives 5. An added client thus has POZ1 0.
            if (fields.empty() ||
                (numberOf(declaration, fields, "KREDIT") == 0 &&
                 numberOf(declaration, fields, "SKREDIT") == 0 &&
                 numberOf(declaration, fields, "DATA") == 0 && numberOf(declaration, fields, "SOCIAL") == 0 &&
                 numberOf(declaration, fields, "SD") == 0)) {
                return 0;
            }
            return change.file.countBefore(Base::PODBOR_KEY, fields, change.identity) + 1;
        };
        entry.POZ1.setUnits(place(change.before));
        entry.POZ2.setUnits(place(change.after));
    }
    return true;
}

void ChangeLog::tally(const driver::Change& change) {
    // a run's thousands of changes are only counted: which fields changed, never their values
    const driver::FileDeclaration& declaration = change.file.declaration();
    Tally& t = m_tallies[{declaration.label, actionName(change.kind)}];
    // A null declaration marks a tally the map has just created. The pointer is kept until
    // writeSummary reads the labels through it, so the declaration must live at least as long as
    // the transaction.
    if (t.declaration == nullptr) {
        t.declaration = &declaration;
        t.fields.assign(declaration.fields.size(), false);
    }
    // Only rewrites mark fields; adds and deletes just count, so they contribute no labels to the
    // summary's field list.
    if (change.kind == ChangeKind::Rewritten) {
        bool any = false;
        for (std::size_t f = 0; f < declaration.fields.size(); ++f) {
            if (change.before[f].number != change.after[f].number || change.before[f].text != change.after[f].text) {
                t.fields[f] = true;
                any = true;
            }
        }
        if (!any) {
            return;
        }
    }
    // A record changed twice in a run raises count by two but stands once in numbers, so the count
    // can exceed the numbers listed.
    ++t.count;
    t.numbers.insert(tallyNumber(change));
}

bool ChangeLog::writeSummary() {
    if (!readHead()) {
        return false;
    }
    std::vector<FieldChange> lines;
    std::string fields = " ";
    std::set<std::string> files;
    for (const auto& [what, t] : m_tallies) {
        if (t.count == 0) {
            continue; // rewrites that changed nothing
        }
        files.insert(what.first);
        for (std::size_t f = 0; f < t.fields.size(); ++f) {
            const std::string& label = t.declaration->fields[f].label;
            if (t.fields[f] && fields.find(" " + label + " ") == std::string::npos) {
                fields += label + " ";
            }
        }
        std::string numbers = ranges(t.numbers);
        const std::string label = what.first + " " + what.second;
        // a list too long for one entry goes on in the next
        while (numbers.size() > summaryChunk) {
            // Cuts at the last space at or before the limit, so a range such as 9-12 is not split;
            // the erase below drops that space too. Each continued line repeats the label and the
            // full count, not the count of its own part.
            std::size_t cut = numbers.rfind(' ', summaryChunk);
            cut = cut == std::string::npos ? summaryChunk : cut;
            lines.push_back({label, std::to_string(t.count), numbers.substr(0, cut)});
            numbers.erase(0, cut + 1);
        }
        lines.push_back({label, std::to_string(t.count), numbers});
    }
    std::size_t next = 0;
    while (next < lines.size()) {
        std::vector<FieldChange> part;
        std::size_t size = 0;
        // Each line is reckoned as its numbers plus 64 for label, count and separators. Two lines
        // of 7000 come to 14128 and share an entry; a third of 1000 would make 15192 and starts
        // the next. An empty part takes its first line whatever its size, so the loop moves on
        // each time.
        while (next < lines.size() && (part.empty() || size + lines[next].after.size() + 64 < summaryChunk)) {
            size += lines[next].after.size() + 64;
            part.push_back(lines[next++]);
        }
        Zhurnal& entry = m_state.ZHU;
        entry.clear();
        fillCommon(entry);
        // FILE is filled in only when the run changed a single file; with several, the line labels
        // tell them apart.
        if (files.size() == 1) {
            entry.FILE.setBytes(*files.begin());
        }
        entry.ACTION.setBytes("run");
        setText(entry.POLYA, fields);
        entry.IZMEN.setBytes(encodeChanges(part));
        if (!append(entry)) {
            return false;
        }
    }
    return true;
}

std::string ChangeLog::note(std::string_view action, const std::vector<FieldChange>& lines) {
    const auto why = [this] {
        return m_state.error().text.empty() ? std::string("ошибка записи журнала") : m_state.error().text;
    };
    driver::File* log = prepareWrite();
    if (log == nullptr) {
        return why();
    }
    driver::File* const files[] = {log};
    driver::Connection& connection = m_state.connection();
    connection.beginTransaction(files, 2);
    if (!m_state.error().ok()) {
        return why();
    }
    bool ok = readHead();
    if (ok) {
        Zhurnal& entry = m_state.ZHU;
        entry.clear();
        fillCommon(entry);
        entry.ACTION.setBytes(action);
        std::string fields = " ";
        for (const FieldChange& line : lines) {
            fields += line.label + " ";
        }
        setText(entry.POLYA, fields);
        const std::string text = encodeChanges(lines);
        const auto bytes = text::toCp1251(text);
        entry.IZMEN.setBytes(bytes ? *bytes : text);
        ok = append(entry);
    }
    if (ok) {
        // The commit can fail as well, so the error is checked again before reporting success.
        connection.commit();
        return m_state.error().ok() ? std::string() : why();
    }
    // The reason is taken before the rollback, which may replace the error held in the state.
    std::string failed = why();
    connection.rollback();
    return failed;
}

bool ChangeLog::append(Zhurnal& entry) {
    // Needs a successful readHead in this transaction, since m_head is used unchecked. The other
    // fields must be filled in before this call, because the hash is computed from the entry as it
    // stands here.
    entry.NOMER.setUnits(m_head->number + 1);
    entry.HASH.setBytes(EntryHash(entry, m_head->hash));
    m_state.file(FileId::Zhurnal).add();
    if (!m_state.error().ok()) {
        return false;
    }
    // The head moves on only after the add succeeded, so further entries in the transaction chain
    // without reading the log again: after head 41 come 42, then 43.
    m_head = Head{entry.NOMER.units(), std::string(entry.HASH.trimmedBytes())};
    return true;
}

ActorScope::ActorScope(ThreadState& state, std::string label, Detail detail) : m_state(state) {
    m_state.changeLog().pushActor(std::move(label), detail);
}

ActorScope::~ActorScope() {
    // Removes whichever actor was pushed last, so scopes on one thread state must end in the
    // reverse order of their start, as local variables do.
    m_state.changeLog().popActor();
}

} // namespace fund::store
