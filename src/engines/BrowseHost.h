#pragma once

// What the list engine needs of its window besides the list box, so that it can run
// against a stand-in.

#include <string>

class QWidget;

namespace fund::engines {

enum class ListButton { Select, Insert, Change, Delete, Close, Help };

class BrowseHost {
public:
    virtual ~BrowseHost() = default;

    virtual void setButtonEnabled(ListButton button, bool enabled) = 0;
    virtual void setButtonVisible(ListButton button, bool visible) = 0;
    virtual void setDefaultButton(ListButton button) = 0;
    // Shows a context menu at the mouse ('|' between items, '~' greys one out, '-' a
    // separator, '&' the access key; UTF-8) and returns the chosen item, 0 when dismissed.
    virtual int popupMenu(const std::string& text) = 0;
    // Delivers Accepted to the button on a later turn of the event loop (ignored when the
    // window has no such button).
    virtual void postAccepted(ListButton button) = 0;
    virtual void postCloseWindow() = 0;
    virtual void closeWindow() = 0;
    // 1-based tab of the sort-order sheet.
    virtual int selectedTab() const = 0;
    // True while the window validates all its fields.
    virtual bool validatingAllFields() const { return false; }
    virtual void focusList() = 0;
    virtual void setWaitCursor(bool on) = 0;
    virtual void redisplay() = 0;
    // The window a form of this list opens on.
    virtual QWidget* formOwner() const { return nullptr; }
    // Saving the whole list to a file, offered at the end of the context menu when possible.
    virtual bool canSaveList() const { return false; }
    virtual void saveList() {}
};

} // namespace fund::engines
