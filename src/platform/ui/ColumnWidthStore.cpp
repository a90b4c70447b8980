/*
 * Gives access to the store of list column widths: the one set last, or one in memory while none
 * is set.
 */
#include "platform/ui/ColumnWidthStore.h"

namespace fund::ui {
namespace {

struct Registry {
    MemoryColumnWidths fallback;
    ColumnWidthStore* current = nullptr;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

ColumnWidthStore& columnWidthStore() {
    Registry& r = registry();
    return r.current != nullptr ? *r.current : r.fallback;
}

void setColumnWidthStore(ColumnWidthStore* store) {
    // Only the pointer is kept, so the store must stay alive while set; nullptr brings back the
    // one in memory.
    registry().current = store;
}

std::map<int, int> MemoryColumnWidths::load(const QString& list, const QString& format) {
    const auto found = m_saved.find(list);
    if (found == m_saved.end() || found->second.format != format) {
        return {}; // widths of another layout of the list fit none of its columns
    }
    return found->second.widths;
}

void MemoryColumnWidths::save(const QString& list, const QString& format, const std::map<int, int>& widths) {
    // Each list has one entry, so saving under another format replaces the earlier widths.
    m_saved[list] = Saved{format, widths};
}

} // namespace fund::ui
