/*
 * Keeps the installed saver and a register of open lists, and picks from it the list to save for a
 * given window.
 */
#include "engines/ListSaving.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace fund::engines {
namespace {

// The pointers are not owned; a list must unregister before its widgets go, as saveListOf()
// follows them.
struct Registered {
    QWidget* window;
    QWidget* listBox;
    std::function<void()> save;
};

ListSaver& saver() {
    static ListSaver s;
    return s;
}

std::vector<Registered>& lists() {
    static std::vector<Registered> l;
    return l;
}

} // namespace

void setListSaver(ListSaver s) {
    saver() = std::move(s);
}

bool canSaveLists() {
    return static_cast<bool>(saver());
}

void saveList(const ListToSave& list) {
    // A copy, so the saver may be replaced while it runs.
    if (const ListSaver s = saver()) {
        s(list);
    }
}

void registerList(QWidget* window, QWidget* listBox, std::function<void()> save) {
    lists().push_back({window, listBox, std::move(save)});
}

void unregisterList(QWidget* listBox) {
    auto& l = lists();
    l.erase(
        std::remove_if(l.begin(), l.end(), [listBox](const Registered& r) { return r.listBox == listBox; }),
        l.end());
}

bool saveListOf(QWidget* window) {
    if (window == nullptr || !canSaveLists()) {
        return false;
    }
    const Registered* chosen = nullptr;
    for (const Registered& r : lists()) {
        if (r.window != window && !window->isAncestorOf(r.window)) {
            continue;
        }
        // The first match stands unless a later one has the focus: of lists A, B and C with the
        // focus in B, A is chosen, then B, and C leaves it.
        if (chosen == nullptr || r.listBox == window->focusWidget()) {
            chosen = &r;
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    const std::function<void()> save = chosen->save; // the saving may close the window
    save();
    return true;
}

} // namespace fund::engines
