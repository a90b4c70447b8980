#pragma once

// Qt's key events as the program's key codes (see KeyCode).

class QKeyEvent;

namespace fund::ui {

class QtKeys {
public:
    // The key code of a key press: virtual key plus modifier bits; 0 for a key without one.
    static int codeOf(const QKeyEvent& event);
    // The virtual key of a Qt key; Cyrillic letters map to their keys on the Russian layout.
    static int virtualKeyOf(int qtKey);
};

} // namespace fund::ui
