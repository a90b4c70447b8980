/*
 * Setters store a value and getters hand it back, with no widget behind them, so the engine reads
 * from the list box what it last wrote there. Events posted to the list box pile up in a queue
 * instead of being delivered. The host ignores its requests, apart from reporting a tab and
 * answering a popup menu with 0.
 */
#pragma once

// A list box and a window that do nothing but what the list engine asks, so that a
// benchmark measures the engine and the driver alone.

#include "engines/BrowseHost.h"
#include "platform/ui/ListBoxControl.h"

#include <deque>

namespace fund::bench {

class BenchListBox final : public ui::ListBoxControl {
public:
    explicit BenchListBox(int rows) : m_rows(rows) {}
    int rowsThatFit() const override { return m_rows; }
    int highlightedRow() const override { return m_row; }
    void setHighlightedRow(int row) override { m_row = row; }
    bool scrollBarOn() const override { return m_bar; }
    void setScrollBarOn(bool on) override { m_bar = on; }
    int thumb() const override { return m_thumb; }
    void setThumb(int position) override { m_thumb = position; }
    void redisplay() override {}
    void postEvent(const ui::ListBoxEvent& event) override { posted.push_back(event); }

    // Grows by one event with each postEvent and is not emptied here; taking events from the front
    // gives them in posting order.
    std::deque<ui::ListBoxEvent> posted;

private:
    int m_rows;
    int m_row = 0;
    bool m_bar = true;
    int m_thumb = 0;
};

class BenchHost final : public engines::BrowseHost {
public:
    void setButtonEnabled(engines::ListButton, bool) override {}
    void setButtonVisible(engines::ListButton, bool) override {}
    void setDefaultButton(engines::ListButton) override {}
    int popupMenu(const std::string&) override { return 0; }
    void postAccepted(engines::ListButton) override {}
    void postCloseWindow() override {}
    void closeWindow() override {}
    int selectedTab() const override { return tab; }
    void focusList() override {}
    void setWaitCursor(bool) override {}
    void redisplay() override {}

    // Public so that a benchmark can assign the tab selectedTab reports.
    int tab = 1;
};

} // namespace fund::bench
