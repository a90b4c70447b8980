/*
 * Reads the change log of a directory into plain entries, on a thread state opened for that
 * purpose, and lets a test pick one field's change or only the later entries.
 */
#include "JournalFixture.h"

#include "platform/driver/File.h"
#include "store/ThreadState.h"

namespace fund::testing {

store::FieldChange Entry::change(const std::string& label) const {
    for (const store::FieldChange& c : changes) {
        if (c.label == label) {
            return c;
        }
    }
    // An entry without the field gives a blank change, so tests can check for its absence.
    return {};
}

std::vector<Entry> entriesIn(const std::filesystem::path& directory) {
    store::ThreadState reader(directory);
    driver::File& log = reader.file(store::FileId::Zhurnal);
    std::vector<Entry> out;
    log.open();
    // A log that cannot be opened reads as an empty one.
    if (!reader.error().ok()) {
        return out;
    }
    log.setKeyOrder(store::Zhurnal::NOMER_KEY);
    for (log.previous(); reader.error().ok(); log.previous()) { // oldest first
        const store::Zhurnal& z = reader.ZHU;
        out.push_back({z.NOMER.units(), z.ACTOR.utf8(), z.FILE.utf8(), z.ACTION.utf8(),
                       static_cast<int>(z.NUM.units()), static_cast<int>(z.NUM2.units()),
                       static_cast<int>(z.N.units()), z.POZ1.units(), z.POZ2.units(),
                       store::decodeChanges(z.IZMEN.utf8()), z.OPERATOR.utf8()});
    }
    return out;
}

std::vector<Entry> JournalTest::entriesSince(std::size_t count) const {
    std::vector<Entry> all = entries();
    // A count beyond the log's size is cut to it, which gives an empty list.
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())));
    return all;
}

} // namespace fund::testing
