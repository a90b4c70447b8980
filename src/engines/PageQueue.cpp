/*
 * Finds a page entry by a linear scan from the top, comparing positions as whole strings.
 */
#include "engines/PageQueue.h"

namespace fund::engines {

int PageQueue::find(const std::string& position) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].POSITION == position) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

} // namespace fund::engines
