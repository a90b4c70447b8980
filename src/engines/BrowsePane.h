#pragma once

// The list host: binds a list box, its sheet and its buttons to a list engine and does what
// the engine asks of its window. A list window is one pane filling its window; a window with
// two lists side by side, or a form that carries a list, places its panes where it likes.
// Closing the window stays with the window.

#include "engines/BrowseDefinition.h"
#include "engines/BrowseHost.h"
#include "platform/ui/WaitCursor.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::ui {
class ListBox;
class PushButton;
class Sheet;
} // namespace fund::ui

namespace fund::engines {

class BrowseEngine;
class ChangeWake;
class PageModel;

// Where the list is: the whole of a list window, or a part of another window.
enum class PaneRole {
    // Enter goes to the list, and focus moving onto the sheet is no sheet event.
    ListWindow,
    // Enter belongs to the window (a form saves with it); focus moving onto the sheet is the
    // sheet's Selected event.
    PartOfWindow,
};

class BrowsePane final : private BrowseHost {
public:
    // `buttons`: the engine's buttons this list has (the others it simply lacks). `close`
    // ends the window when the engine closes it (Select, Close, a read error).
    BrowsePane(store::ThreadState& state, BrowseDefinition definition, ui::ListBox& list, ui::Sheet& sheet,
               std::map<ListButton, ui::PushButton*> buttons, QWidget& window, std::function<void()> close,
               PaneRole role = PaneRole::PartOfWindow);
    ~BrowsePane() override;
    BrowsePane(const BrowsePane&) = delete;
    BrowsePane& operator=(const BrowsePane&) = delete;

    BrowseEngine& engine() { return *m_engine; }
    ui::ListBox& listBox() { return m_list; }
    // The window is open: the sheet's events and the change watch reach the engine from now
    // on; closed: no longer.
    void opened() { m_opened = true; }
    void closed() { m_opened = false; }
    // On a later turn of the event loop: shows the failure the engine holds, then closes.
    void postClose() { postCloseWindow(); }
    // True while the window validates all its fields (a form's accept-all pass).
    std::function<bool()> validating;
    // Whether the list shows a record to act on (the engine enables Change exactly then).
    std::function<void(bool)> recordAvailable;
    // Saves the list its own way instead of its columns as shown; empty for the columns.
    std::function<void()> saveInstead;

private:
    // BrowseHost
    void setButtonEnabled(ListButton button, bool enabled) override;
    void setButtonVisible(ListButton button, bool visible) override;
    void setDefaultButton(ListButton button) override;
    int popupMenu(const std::string& text) override;
    void postAccepted(ListButton button) override;
    void postCloseWindow() override;
    void closeWindow() override;
    int selectedTab() const override;
    bool validatingAllFields() const override;
    void focusList() override;
    void setWaitCursor(bool on) override;
    void redisplay() override;
    QWidget* formOwner() const override;
    bool canSaveList() const override;
    void saveList() override;

    ui::PushButton* button(ListButton which) const;

    store::ThreadState& m_state;
    ui::ListBox& m_list;
    ui::Sheet& m_sheet;
    std::map<ListButton, ui::PushButton*> m_buttons;
    QWidget& m_window;
    std::function<void()> m_close;
    std::unique_ptr<BrowseEngine> m_engine;
    std::unique_ptr<PageModel> m_model;
    ui::WaitCursor m_wait;
    bool m_opened = false;
    // The context of every connection to the window's widgets: a form may drop its pane
    // before the widgets go, and then nothing reaches the pane any more.
    std::unique_ptr<QObject> m_alive = std::make_unique<QObject>();
    std::shared_ptr<ChangeWake> m_wake; // on a server
};

} // namespace fund::engines
