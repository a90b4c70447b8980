#pragma once

// Dialogs modal to one window of the program only. Qt's own window modality blocks every
// ancestor window, and every list lives inside the frame, so a form would hold the frame's
// menu and all the other lists. Here the calling window alone refuses input (its list
// inside the frame, or a form that is a window of its own) while its dialog is open; the
// frame and the other windows, with their own dialogs, stay usable.

#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace fund::ui {

class WindowModal final {
public:
    // The window `widget` is part of for modality: the child window of the frame it lies in,
    // or its own top-level window.
    static QWidget* ownerOf(QWidget* widget);

    // Shows `dialog` modal to the window of `caller` and returns at once; the block ends
    // when the dialog finishes or goes.
    static void open(QDialog& dialog, QWidget* caller);
    // The same, waiting in a local event loop until the dialog finishes; its result.
    static int exec(QDialog& dialog, QWidget* caller);

    // True while a dialog is modal to `window` (one ownerOf returns).
    static bool blocked(const QWidget* window);
    // Open modal dialogs, the newest first; and those waited for in a local loop, innermost first.
    static std::vector<QDialog*> openDialogs();
    static std::vector<QDialog*> waitingLoops();
    // The dialog opened last and still open, or nullptr.
    static QDialog* newest();
    // Runs `action` once `window` is no longer blocked (at once when it is not).
    static void whenFree(QWidget* window, std::function<void()> action);
};

// While it lives, message boxes that do not know their window are modal to `widget`'s.
class MessageOwnerScope final {
public:
    explicit MessageOwnerScope(QWidget* widget);
    ~MessageOwnerScope();
    MessageOwnerScope(const MessageOwnerScope&) = delete;
    MessageOwnerScope& operator=(const MessageOwnerScope&) = delete;

    // The window of the innermost scope, else that of the focus, else the active window.
    static QWidget* current();

private:
    QWidget* m_previous = nullptr;
};

} // namespace fund::ui
