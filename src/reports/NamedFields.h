#pragma once

// Which fields of a file a long scan must read for the names it shows and filters on, so
// that it reads and converts only those (the driver's readFields). Only names that read
// one field each are understood: a file's own fields, other files' fields and NUMG; any
// other name may compute its value from the whole record, and then the whole record is
// read (no answer).

#include "store/FileId.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fund::store {
class ThreadState;
}

namespace fund::report {
struct ReportLayout;
}

namespace fund::reports {

class NamedFields {
public:
    NamedFields(store::ThreadState& state, store::FileId file);

    // A name as a layout or a filter writes it ("BAS:NUM", case ignored).
    void addName(std::string_view name);
    // Every name of a filter expression; text in quotes and numbers are no names.
    void addExpression(std::string_view expression);
    // Every field, counter and paragraph piece of the layout's bands.
    void addLayout(const report::ReportLayout& layout);

    // The fields to read, in record order; nothing when some name was not understood.
    std::optional<std::vector<int>> fields() const;

private:
    store::ThreadState& m_state;
    store::FileId m_file;
    std::vector<bool> m_read;
    bool m_whole = false;
};

} // namespace fund::reports
