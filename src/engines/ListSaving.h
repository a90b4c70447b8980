#pragma once

// Saving a list window's rows to a spreadsheet file. The lists offer it in their context
// menu and the frame for the active window; what it does comes from a folder above the
// engines, which installs it at start (the frame's), so a list without one shows no item.

#include <functional>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::ui {
class FormatString;
}

namespace fund::engines {

class BrowseEngine;

struct ListToSave {
    QWidget* window = nullptr; // the list's window, parent of what the saving shows
    store::ThreadState& state;
    BrowseEngine& engine;
    const ui::FormatString& format;
};

using ListSaver = std::function<void(const ListToSave& list)>;

void setListSaver(ListSaver saver); // an empty one removes it
bool canSaveLists();
// Runs the installed saver (nothing without one).
void saveList(const ListToSave& list);

// The lists of the open windows, so that the frame can save the one of its active window:
// each list registers for its life; `save` saves it.
void registerList(QWidget* window, QWidget* listBox, std::function<void()> save);
void unregisterList(QWidget* listBox);
// Saves the list of `window` that has the focus (else its first); false when it has none.
bool saveListOf(QWidget* window);

} // namespace fund::engines
