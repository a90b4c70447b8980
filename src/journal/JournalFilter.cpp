/*
 * Tests one log entry against each condition that is set, refusing it at the first that fails.
 */
#include "journal/JournalFilter.h"

#include "platform/text/Cp1251.h"
#include "store/Records.h"

namespace fund::journal {

bool JournalFilter::passes(const store::Zhurnal& entry) const {
    if (client != 0 && entry.NUM.units() != client && entry.NUM2.units() != client) {
        return false;
    }
    if (!operatorName.empty()) {
        // A name the code page cannot hold matches no entry.
        const auto wanted = text::toCp1251(operatorName);
        if (!wanted || text::compareNoCase(entry.OPERATOR.trimmedBytes(), text::trimRight(*wanted)) != 0) {
            return false;
        }
    }
    // Both bounds are inclusive.
    if ((!from.isNull() && entry.DATA < from) || (!to.isNull() && to < entry.DATA)) {
        return false;
    }
    if (!field.empty()) {
        // The blanks make it a whole-label match: KREDIT is not found inside SKREDIT.
        const std::string wanted = " " + text::fold(field) + " ";
        // POLYA keeps its labels between blanks, its padding giving the last one its blank
        return text::fold(entry.POLYA.bytes()).find(wanted) != std::string::npos;
    }
    return true;
}

} // namespace fund::journal
