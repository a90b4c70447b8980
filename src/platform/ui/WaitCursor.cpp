/*
 * Holds one BusyCursor per turn in a vector whose destruction needs the complete type, hence the
 * defaulted constructor and destructor here.
 */
#include "platform/ui/WaitCursor.h"

#include "platform/ui/BusyCursor.h"

namespace fund::ui {

WaitCursor::WaitCursor() = default;

WaitCursor::~WaitCursor() = default;

void WaitCursor::set(bool on) {
    if (on) {
        m_turns.push_back(std::make_unique<BusyCursor>());
    } else if (!m_turns.empty()) {
        m_turns.pop_back();
    }
}

void WaitCursor::clear() {
    m_turns.clear();
}

} // namespace fund::ui
