#pragma once

// One list of a window that is not a plain list window: a window with two lists side by
// side, or a form that carries a list. The window places the list box, its sheet and its
// buttons where it likes; the pane binds them to a list engine and does what the engine
// asks of its window. Closing the window stays with the window.

#include "engines/BrowseDefinition.h"
#include "engines/BrowseHost.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::ui {
class BusyCursor;
class ListBox;
class PushButton;
class Sheet;
} // namespace fund::ui

namespace fund::engines {

class BrowseEngine;
class PageModel;

class BrowsePane final : private BrowseHost {
public:
    // `buttons`: the engine's buttons this list has (the others it simply lacks). `close`
    // ends the window when the engine closes it (Select, Close, a read error).
    BrowsePane(store::ThreadState& state, BrowseDefinition definition, ui::ListBox& list, ui::Sheet& sheet,
               std::map<ListButton, ui::PushButton*> buttons, QWidget& window, std::function<void()> close);
    ~BrowsePane() override;
    BrowsePane(const BrowsePane&) = delete;
    BrowsePane& operator=(const BrowsePane&) = delete;

    BrowseEngine& engine() { return *m_engine; }
    ui::ListBox& listBox() { return m_list; }
    // The window is open: the sheet's events reach the engine from now on.
    void opened() { m_opened = true; }
    // True while the window validates all its fields (a form's accept-all pass).
    std::function<bool()> validating;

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
    std::vector<std::unique_ptr<ui::BusyCursor>> m_busy;
    bool m_opened = false;
};

} // namespace fund::engines
