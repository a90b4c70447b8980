#pragma once

// Key codes as the windows see them: a Windows virtual-key number plus modifier bits, so
// Ctrl with the apostrophe key (0xDE) is 734 and Ctrl with the backquote key (0xC0) is 704.
// Mouse buttons have codes of their own; the right button is 2.

namespace fund::ui {

struct KeyCode {
    static constexpr int None = 0;

    static constexpr int Shift = 0x100;
    static constexpr int Ctrl = 0x200;
    static constexpr int Alt = 0x400;

    static constexpr int MouseLeft = 1;
    static constexpr int MouseRight = 2;
    static constexpr int MouseCenter = 4;
    static constexpr int MouseLeftDouble = 0x1001; // no key shares it

    static constexpr int Backspace = 0x08;
    static constexpr int Tab = 0x09;
    static constexpr int Enter = 0x0D;
    static constexpr int Escape = 0x1B;
    static constexpr int Space = 0x20;
    static constexpr int PageUp = 0x21;
    static constexpr int PageDown = 0x22;
    static constexpr int End = 0x23;
    static constexpr int Home = 0x24;
    static constexpr int Left = 0x25;
    static constexpr int Up = 0x26;
    static constexpr int Right = 0x27;
    static constexpr int Down = 0x28;
    static constexpr int Insert = 0x2D;
    static constexpr int Delete = 0x2E;
    static constexpr int F1 = 0x70;
    static constexpr int F5 = 0x74;
    static constexpr int Apostrophe = 0xDE; // the US layout's ' key (Э on a Russian one)
    static constexpr int Backquote = 0xC0;  // the US layout's ` key (Ё on a Russian one)

    static constexpr int CtrlEnter = Ctrl | Enter;
    static constexpr int CtrlApostrophe = Ctrl | Apostrophe; // 734
    static constexpr int CtrlBackquote = Ctrl | Backquote;   // 704

    static constexpr int key(int code) { return code & 0xFF; }
    static constexpr int modifiers(int code) { return code & (Shift | Ctrl | Alt); }
};

} // namespace fund::ui
