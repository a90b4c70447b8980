#pragma once

// What the list engine needs of a list box, so that it can run against a stand-in.

#include "platform/ui/ListBoxEvent.h"

#include <string>

namespace fund::ui {

class ListBoxControl {
public:
    virtual ~ListBoxControl() = default;

    // Whole entries that fit at the current size and font (fewer when entries stack lines).
    virtual int rowsThatFit() const = 0;
    // 1-based row of the highlight; 0 when none.
    virtual int highlightedRow() const = 0;
    virtual void setHighlightedRow(int row) = 0;
    virtual bool scrollBarOn() const = 0;
    virtual void setScrollBarOn(bool on) = 0;
    // 0..100; a larger value shows the thumb at the bottom.
    virtual int thumb() const = 0;
    virtual void setThumb(int position) = 0;
    // The rows changed: show them again.
    virtual void redisplay() = 0;
    // Delivers `event` as if the list box had reported it, on a later turn of the event loop.
    virtual void postEvent(const ListBoxEvent& event) = 0;
    // What the user has typed so far to find a record (UTF-8); empty hides it.
    virtual void showTyped(const std::string& utf8) { (void)utf8; }
};

} // namespace fund::ui
