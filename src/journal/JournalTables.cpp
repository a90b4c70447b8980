/*
 * Feeds the log and the queue history to the table writer one row at a time. LogRows pulls entries
 * from the file as rows are asked for, splits each into a row per changed field and queues them in
 * m_pending, so next() reads the file again only when that queue is empty. HistoryRows walks steps
 * already in memory and adds the present place as a trailer.
 */
#include "journal/JournalTables.h"

#include "journal/EntryText.h"
#include "platform/driver/File.h"
#include "store/ChangeLines.h"
#include "store/ThreadState.h"

#include <algorithm>

namespace fund::journal {
namespace {

using office::Cell;
using office::Row;

// Zero means "none" in these columns, so it becomes an empty cell.
Cell number(std::int64_t value) {
    return value == 0 ? Cell() : Cell(numbers::Decimal(value));
}

Cell text(std::string value) {
    return value.empty() ? Cell() : Cell(std::move(value));
}

} // namespace

LogRows::LogRows(store::ThreadState& state, JournalFilter filter)
    : m_state(state), m_files(state, store::Procedure::ReportZhurnal), m_filter(std::move(filter)) {
    // Counts the whole log, not just what the filter keeps; m_read counts the same way, so the two
    // compare in percent().
    m_total = m_state.file(store::FileId::Zhurnal).records();
}

std::vector<std::string> LogRows::headers() const {
    return {"№",    "Дата",   "Время",    "Оператор", "Станция", "Источник", "Файл",
            "Действие", "Клиент", "Клиент 2", "Пара",   "Дом",     "Этаж",     "Поле",
            "Было", "Стало",  "Место до", "Место после", "Отпечаток"};
}

// The next entry the filter keeps, as its rows; false at the end or on a failure.
bool LogRows::readEntry() {
    driver::File& log = m_state.file(store::FileId::Zhurnal);
    // The order is set once, before the first read, so that later calls carry on from the entry
    // where the last one stopped.
    if (!m_started) {
        log.setKeyOrder(store::Zhurnal::NOMER_KEY);
        m_started = true;
    }
    const store::Zhurnal& z = m_state.ZHU;
    for (;;) {
        log.next();
        // The normal end of the log: m_error stays empty, which is how a caller tells it from a
        // failure.
        if (m_state.error().code == driver::ErrorCode::RecordNotAvailable) {
            return false;
        }
        if (!m_state.error().ok()) {
            // The fallback wording keeps m_error from being empty after a failed read.
            m_error = m_state.error().text.empty() ? "ошибка чтения журнала" : m_state.error().text;
            return false;
        }
        ++m_read;
        if (m_filter.passes(z)) {
            break;
        }
    }
    // These 13 cells repeat on every row of the entry and the six added below complete the 19
    // columns, in the order of headers().
    const Row common = {number(z.NOMER.units()),
                        z.DATA.isNull() ? Cell() : Cell(z.DATA),
                        text(z.VREMYA.utf8()),
                        text(z.OPERATOR.utf8()),
                        text(z.HOST.utf8()),
                        text(z.ACTOR.utf8()),
                        text(z.FILE.utf8()),
                        text(z.ACTION.utf8()),
                        number(z.NUM.units()),
                        number(z.NUM2.units()),
                        number(z.N.units()),
                        text(z.NASVANIE.utf8()),
                        number(z.ETAG)};
    std::vector<store::FieldChange> changes = store::decodeChanges(z.IZMEN.utf8());
    // An entry with no field changes still gets one row, with its field and value cells empty.
    if (changes.empty()) {
        changes.push_back({});
    }
    for (const store::FieldChange& c : changes) {
        Row row = common;
        row.insert(row.end(), {text(c.label), text(c.before), text(c.after), number(z.POZ1.units()),
                               number(z.POZ2.units()), text(std::string(z.HASH.trimmedBytes()))});
        m_pending.push_back(std::move(row));
    }
    return true;
}

bool LogRows::next(Row& row) {
    if (m_pending.empty() && !readEntry()) {
        return false;
    }
    row = std::move(m_pending.front());
    m_pending.pop_front();
    return true;
}

int LogRows::percent() const {
    // Held at 99 until the table is finished: 250 of 1000 entries read gives 25, and all 1000 give
    // 99. An empty log gives 0 and avoids dividing by zero.
    return m_total <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(99, m_read * 100 / m_total));
}

HistoryRows::HistoryRows(QueueHistoryResult history) : m_history(std::move(history)) {}

std::vector<std::string> HistoryRows::headers() const {
    return historyHeaders();
}

bool HistoryRows::next(Row& row) {
    if (m_next >= m_history.steps.size()) {
        return false;
    }
    const QueueStep& step = m_history.steps[m_next++];
    row.clear();
    std::size_t column = 0;
    for (std::string& cell : historyCells(step)) {
        // The date goes in as a real date, not as the text historyCells made, so that a sheet can
        // sort by it.
        if (column++ == historyDateColumn) {
            row.push_back(step.date.isNull() ? Cell() : Cell(step.date));
        } else {
            row.push_back(text(std::move(cell)));
        }
    }
    return true;
}

int HistoryRows::percent() const {
    // Scaled to 99: one of four steps gives 24, all four give 99.
    return m_history.steps.empty() ? 0 : static_cast<int>(m_next * 99 / m_history.steps.size());
}

std::vector<Row> HistoryRows::trailer() {
    return {Row{Cell(std::string("Место в очереди сейчас")), Cell(placeText(m_history.placeNow))}};
}

} // namespace fund::journal
