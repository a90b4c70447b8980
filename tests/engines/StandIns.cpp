#include "StandIns.h"

namespace fund::testing {

void pump(engines::BrowseEngine& engine, StandInListBox& list, StandInHost& host) {
    while (!list.posted.empty() || !host.posted.empty()) {
        if (!list.posted.empty()) {
            const ui::ListBoxEvent event = list.posted.front();
            // Copied and popped first, because listEvent() may post to this same queue.
            list.posted.pop_front();
            engine.listEvent(event);
        } else {
            const engines::ListButton button = host.posted.front();
            host.posted.pop_front();
            engine.accepted(button);
        }
    }
}

} // namespace fund::testing
