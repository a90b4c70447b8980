/*
 * Translates a Qt key press into one integer: a virtual key with modifier bits or-ed in. codeOf()
 * takes the key from the platform where it can and otherwise asks virtualKeyOf(), which works from
 * the Qt key alone. Since Qt reports the character a key produces, shifted and Cyrillic characters
 * are mapped back to the key they sit on.
 */
#include "platform/ui/QtKeys.h"

#include "platform/ui/KeyCode.h"

#include <QKeyEvent>
#include <array>
#include <utility>

namespace fund::ui {
namespace {

// Russian letters by the Latin key they share on the standard layout.
constexpr std::array<std::pair<int, int>, 33> cyrillicKeys{{
    {0x0419, 'Q'},  {0x0426, 'W'},  {0x0423, 'E'},  {0x041A, 'R'},  {0x0415, 'T'},  {0x041D, 'Y'},
    {0x0413, 'U'},  {0x0428, 'I'},  {0x0429, 'O'},  {0x0417, 'P'},  {0x0425, 0xDB}, {0x042A, 0xDD},
    {0x0424, 'A'},  {0x042B, 'S'},  {0x0412, 'D'},  {0x0410, 'F'},  {0x041F, 'G'},  {0x0420, 'H'},
    {0x041E, 'J'},  {0x041B, 'K'},  {0x0414, 'L'},  {0x0416, 0xBA}, {0x042D, 0xDE}, {0x042F, 'Z'},
    {0x0427, 'X'},  {0x0421, 'C'},  {0x041C, 'V'},  {0x0418, 'B'},  {0x0422, 'N'},  {0x042C, 'M'},
    {0x0411, 0xBC}, {0x042E, 0xBE}, {0x0401, 0xC0},
}};

} // namespace

// Tries the contiguous ranges first, then the Cyrillic table, then single keys. The result has no
// modifier bits; those are added by codeOf().
int QtKeys::virtualKeyOf(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return 'A' + (qtKey - Qt::Key_A);
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return '0' + (qtKey - Qt::Key_0);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // Relies on both sides numbering the function keys without gaps: F5 is F1 + 4.
        return KeyCode::F1 + (qtKey - Qt::Key_F1);
    }
    // Qt gives a letter key as its upper-case code point, so the table needs no lower-case
    // entries: 0x0419 gives 'Q', and 0x0416 gives 0xBA, the same key as the semicolon below.
    for (const auto& [letter, key] : cyrillicKeys) {
        if (qtKey == letter) {
            return key;
        }
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return KeyCode::Backspace;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab. Both give Tab here, and the Shift bit comes from the
    // event's modifiers.
    case Qt::Key_Backtab:
        return KeyCode::Tab;
    case Qt::Key_Return:
    // Return is the main key and Enter the one on the keypad; callers see no difference.
    case Qt::Key_Enter:
        return KeyCode::Enter;
    case Qt::Key_Escape:
        return KeyCode::Escape;
    case Qt::Key_Space:
        return KeyCode::Space;
    case Qt::Key_PageUp:
        return KeyCode::PageUp;
    case Qt::Key_PageDown:
        return KeyCode::PageDown;
    case Qt::Key_End:
        return KeyCode::End;
    case Qt::Key_Home:
        return KeyCode::Home;
    case Qt::Key_Left:
        return KeyCode::Left;
    case Qt::Key_Up:
        return KeyCode::Up;
    case Qt::Key_Right:
        return KeyCode::Right;
    case Qt::Key_Down:
        return KeyCode::Down;
    case Qt::Key_Insert:
        return KeyCode::Insert;
    case Qt::Key_Delete:
        return KeyCode::Delete;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return KeyCode::Apostrophe;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return KeyCode::Backquote;
    case Qt::Key_Semicolon:
    // Both characters of a key share a case, so the code is the same with and without Shift.
    case Qt::Key_Colon:
        return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 0xBF;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 0xDD;
    // shifted digits of a US layout
    case Qt::Key_Exclam:
        // Shift+1 arrives as Key_Exclam on such a layout; it becomes '1' here and codeOf() adds
        // the Shift bit, so a shortcut on Shift+1 still matches.
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    default:
        // Covers keys without a mapping, among them Shift, Ctrl and Alt pressed alone.
        return 0;
    }
}

int QtKeys::codeOf(const QKeyEvent& event) {
    int key = 0;
#ifdef _WIN32
    // Windows reports the virtual key itself, whatever the keyboard layout.
    key = static_cast<int>(event.nativeVirtualKey() & 0xFF);
#endif
    // Reached on other platforms, and on Windows for events that carry no native key, such as
    // those made in code.
    if (key == 0) {
        key = virtualKeyOf(event.key());
    }
    // Leaves before the modifiers are added, so a key without a code gives exactly 0 and not bare
    // modifier bits.
    if (key == 0) {
        return 0;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // The modifiers are or-ed in independently, so Ctrl+Shift+A is 'A' with both bits set.
    if (modifiers & Qt::ShiftModifier) {
        key |= KeyCode::Shift;
    }
    if (modifiers & Qt::ControlModifier) {
        key |= KeyCode::Ctrl;
    }
    if (modifiers & Qt::AltModifier) {
        key |= KeyCode::Alt;
    }
    return key;
}

} // namespace fund::ui
