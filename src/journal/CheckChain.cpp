/*
 * Walks the change log from its oldest entry and makes two checks on each: the number follows the
 * one before by exactly one, and the stored hash equals the one computed from the entry and the
 * previous hash. The first failure ends the walk and leaves its place and reason in the report,
 * which describe puts into words. The walk uses the thread's own ZHU buffer and key order, so a
 * caller finds both changed afterwards.
 */
#include "journal/CheckChain.h"

#include "platform/driver/File.h"
#include "store/EntryHash.h"
#include "store/ThreadState.h"

namespace fund::journal {

using driver::ErrorCode;
using store::FileId;

namespace {

// One opening for the check, closed after it unless the thread already had the log open.
class LogUse {
public:
    explicit LogUse(store::ThreadState& state) : m_state(state) {
        driver::File& log = state.file(FileId::Zhurnal);
        if (log.isOpen()) {
            m_ok = true;
            return;
        }
        log.open(driver::ReadWriteDenyNone);
        // A failed open leaves m_opened false as well, so the destructor does not close a log that
        // was never opened.
        m_ok = state.error().ok();
        m_opened = m_ok;
    }
    ~LogUse() {
        if (m_opened) {
            m_state.file(FileId::Zhurnal).close();
        }
    }
    LogUse(const LogUse&) = delete;
    LogUse& operator=(const LogUse&) = delete;
    bool ok() const { return m_ok; }

private:
    store::ThreadState& m_state;
    bool m_ok = false;
    bool m_opened = false;
};

} // namespace

ChainReport CheckChain(store::ThreadState& state) {
    ChainReport report;
    LogUse use(state);
    if (!use.ok()) {
        report.problem = state.error().code == ErrorCode::FileNotFound
                             ? "журнала изменений ZHURNAL.db нет в рабочем каталоге"
                             : "журнал изменений не открывается: " + state.error().text;
        return report;
    }
    report.opened = true;
    driver::File& log = state.file(FileId::Zhurnal);
    store::Zhurnal& entry = state.ZHU;
    // The order is set before the first read, so that stepping back begins at the far end of this
    // key, where the oldest entry stands.
    log.setKeyOrder(store::Zhurnal::NOMER_KEY);
    std::string previous;
    for (;;) {
        log.previous(); // oldest first
        // Running out of entries is the normal end. It is tested before other errors, or a
        // complete walk would be reported as a failed read.
        if (state.error().code == ErrorCode::RecordNotAvailable) {
            break;
        }
        if (!state.error().ok()) {
            report.problem = "ошибка чтения журнала: " + state.error().text;
            report.brokenAt = report.lastNumber + 1;
            return report;
        }
        const std::int64_t number = entry.NOMER.units();
        // After entry 5, reading 7 reports 6 as absent, reading 9 reports 6–8, and reading 5 again
        // or a lower number is reported as out of order.
        if (number != report.lastNumber + 1) {
            report.brokenAt = report.lastNumber + 1;
            report.problem =
                number > report.lastNumber + 1
                    ? "нет записей " + std::to_string(report.lastNumber + 1) +
                          (number - 1 > report.lastNumber + 1 ? "–" + std::to_string(number - 1) : "")
                    : "номер записи " + std::to_string(number) + " не по порядку";
            return report;
        }
        // The padding of the field is taken off, so that just the hash itself is compared.
        const std::string stored(entry.HASH.trimmedBytes());
        if (stored != store::EntryHash(entry, previous)) {
            report.brokenAt = number;
            report.problem = "запись " + std::to_string(number) + " изменена вне программы";
            return report;
        }
        // The hash carried on has just been found equal to the computed one, so a changed entry is
        // reported at its own number and not at a later one.
        previous = stored;
        ++report.entries;
        report.lastNumber = number;
    }
    report.whole = true;
    report.lastHash = previous;
    return report;
}

std::string describe(const ChainReport& report) {
    // This comes first because a log that did not open is not marked whole either, and would
    // otherwise be described as a broken chain.
    if (!report.opened) {
        return "Журнал не проверен: " + report.problem + ".";
    }
    if (!report.whole) {
        return "Цепочка журнала нарушена на записи " + std::to_string(report.brokenAt) + ": " +
               report.problem + ". Записи до неё (" + std::to_string(report.entries) + ") в порядке.";
    }
    if (report.entries == 0) {
        return "Журнал изменений пуст.";
    }
    return "Цепочка журнала цела: " + std::to_string(report.entries) + " записей, последняя № " +
           std::to_string(report.lastNumber) + ", её отпечаток " + report.lastHash +
           ". Запишите его: если позже записи с конца удалят, отпечаток последней записи станет другим.";
}

} // namespace fund::journal
