#pragma once

// A list box and a window that the engines can run against without widgets: the list
// box shows a chosen number of rows and queues what the engine posts; the test pumps it.

#include "engines/BrowseEngine.h"
#include "engines/BrowseHost.h"
#include "platform/ui/ListBoxControl.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fund::testing {

class StandInListBox final : public ui::ListBoxControl {
public:
    explicit StandInListBox(int rows) : m_rows(rows) {}

    int rowsThatFit() const override { return m_rows; }
    int highlightedRow() const override { return m_highlight; }
    void setHighlightedRow(int row) override { m_highlight = row; }
    bool scrollBarOn() const override { return m_scrollBar; }
    void setScrollBarOn(bool on) override { m_scrollBar = on; }
    int thumb() const override { return m_thumb; }
    void setThumb(int position) override { m_thumb = position; }
    void redisplay() override {}
    void postEvent(const ui::ListBoxEvent& event) override { posted.push_back(event); }

    void setRows(int rows) { m_rows = rows; }

    std::deque<ui::ListBoxEvent> posted;

private:
    int m_rows;
    int m_highlight = 0;
    bool m_scrollBar = true; // a list box starts with its bar
    int m_thumb = 0;
};

class StandInHost final : public engines::BrowseHost {
public:
    void setButtonEnabled(engines::ListButton button, bool enabled) override {
        this->enabled[button] = enabled;
    }
    void setButtonVisible(engines::ListButton button, bool visible) override {
        this->visible[button] = visible;
    }
    void setDefaultButton(engines::ListButton button) override { defaultButton = button; }
    int popupMenu(const std::string& text) override {
        menus.push_back(text);
        return menuAnswer;
    }
    void postAccepted(engines::ListButton button) override { posted.push_back(button); }
    void postCloseWindow() override { closePosted = true; }
    void closeWindow() override { closed = true; }
    int selectedTab() const override { return tab; }
    void focusList() override {}
    void setWaitCursor(bool) override {}
    void redisplay() override {}

    std::map<engines::ListButton, bool> enabled;
    std::map<engines::ListButton, bool> visible;
    std::optional<engines::ListButton> defaultButton;
    std::vector<std::string> menus;
    int menuAnswer = 0;
    std::deque<engines::ListButton> posted;
    bool closePosted = false;
    bool closed = false;
    int tab = 1;
};

// Delivers everything posted to the engine until nothing is left, as the event loop would.
void pump(engines::BrowseEngine& engine, StandInListBox& list, StandInHost& host);

} // namespace fund::testing
