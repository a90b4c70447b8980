#pragma once

// What a list box reports: it never scrolls by itself, every scroll action, thumb drag and
// key reaches its owner as one of these.

namespace fund::ui {

// The scroll actions keep the numbers the list engine stores as its scroll event.
enum class ListAction : int {
    NewSelection = 1,
    AlertKey = 2,
    ScrollUp = 3,
    ScrollDown = 4,
    PageUp = 5,
    PageDown = 6,
    ScrollTop = 7,
    ScrollBottom = 8,
    ScrollDrag = 9,
};

struct ListBoxEvent {
    ListAction action = ListAction::NewSelection;
    int keyCode = 0;        // KeyCode: the button of a NewSelection, the key of an AlertKey
    char32_t character = 0; // the character typed, for an AlertKey from a printable key
    int thumb = 0;          // ScrollDrag: where the thumb was dropped, 0..100
};

} // namespace fund::ui
