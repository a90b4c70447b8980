/*
 * Turns a log entry, a date or a filter into UTF-8 text. changeLines unpacks the entry's IZMEN
 * into lines, and filterText joins the conditions that are set, writing its date bounds through
 * dateText. Nothing here reads a file or keeps state between calls.
 */
#include "journal/EntryText.h"

#include "journal/JournalFilter.h"
#include "store/ChangeLines.h"
#include "store/Records.h"

#include <cstdio>

namespace fund::journal {

std::vector<std::string> changeLines(const store::Zhurnal& entry) {
    std::vector<std::string> lines;
    // A run keeps its count in before and the detail in after, so the pair is not shown as an old
    // and a new value.
    const bool run = entry.ACTION.utf8() == "run";
    for (const store::FieldChange& c : store::decodeChanges(entry.IZMEN.utf8())) {
        lines.push_back(run ? c.label + ": " + c.before + " (" + c.after + ")"
                            : c.label + ": «" + c.before + "» → «" + c.after + "»");
    }
    // A single 0 is still printed, as in "0 → 7"; the line is left out only when both places are
    // 0.
    if (entry.POZ1.units() != 0 || entry.POZ2.units() != 0) {
        lines.push_back("Место в очереди: " + std::to_string(entry.POZ1.units()) + " → " +
                        std::to_string(entry.POZ2.units()));
    }
    return lines;
}

std::string dateText(const dates::Date& date) {
    if (date.isNull()) {
        return {};
    }
    const auto ymd = date.ymd();
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", ymd.day, ymd.month, ymd.year);
    return text;
}

std::string filterText(const JournalFilter& filter) {
    std::string out;
    const auto add = [&out](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (filter.client != 0) {
        add("клиент " + std::to_string(filter.client));
    }
    if (!filter.operatorName.empty()) {
        add("оператор " + filter.operatorName);
    }
    if (!filter.from.isNull()) {
        add("с " + dateText(filter.from));
    }
    if (!filter.to.isNull()) {
        add("по " + dateText(filter.to));
    }
    if (!filter.field.empty()) {
        add("поле " + filter.field);
    }
    return out.empty() ? "Все записи" : "Отбор: " + out;
}

} // namespace fund::journal
