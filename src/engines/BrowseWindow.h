#pragma once

// A list window on the real widgets: the list box, a sheet with one tab per sort order,
// the engine's buttons. A list states only its particulars in a BrowseWindowDeclaration; started
// from the menu it owns its per-thread state, picked from a form it runs modally on the
// caller's.

#include "engines/BrowseDefinition.h"
#include "engines/BrowseHost.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fund::store {
class ThreadState;
}

namespace fund::ui {
class BusyCursor;
class ListBox;
class PushButton;
class Sheet;
} // namespace fund::ui

class QVBoxLayout;

namespace fund::engines {

class BrowseEngine;
class BrowseWindow;
class PageModel;

struct ListButtonDeclaration {
    ListButton button;
    QString label; // the control's object name
    QString text;
    bool hidden = false; // still receives the Accepted events posted to it
};

struct BrowseWindowDeclaration {
    BrowseDefinition definition;
    QString label;   // the window's object name
    QString caption; // window caption
    std::string format;
    QString listLabel = QStringLiteral("BROWSE:1");
    QString sheetLabel = QStringLiteral("CURRENTTAB");
    struct Tab {
        QString label;
        QString caption;
    };
    std::vector<Tab> tabs; // one per sort order
    std::vector<ListButtonDeclaration> buttons;
    QSize size{200, 180}; // dialog units
    // The controls a list adds of its own, put on the layout between the list box and the
    // engine's buttons; the engine exists once the window is built, not yet in here.
    std::function<void(BrowseWindow& window, QVBoxLayout& layout)> addControls;
};

class BrowseWindow final : public QDialog, private BrowseHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowseWindow)

public:
    // A window of its own thread: takes over the state (for the frame's menu).
    BrowseWindow(std::unique_ptr<store::ThreadState> state, BrowseWindowDeclaration declaration,
                 QWidget* parent = nullptr);
    // On the caller's thread: CallRequest holds the request (4 to pick a record).
    BrowseWindow(store::ThreadState& state, BrowseWindowDeclaration declaration, QWidget* parent = nullptr);
    ~BrowseWindow() override;

    // Runs the window modally on the caller's state; returns the response it leaves in
    // CallResponse (1 Completed with the picked record in the buffer, 2 Cancelled).
    static int runModal(store::ThreadState& state, BrowseWindowDeclaration declaration,
                        QWidget* parent = nullptr);
    // How often a list looks whether its file changed elsewhere.
    static constexpr int changeWatchMs = 700;

    BrowseEngine& engine() { return *m_engine; }
    ui::ListBox* listBox() const { return m_list; }
    store::ThreadState& threadState() { return m_state; }

Q_SIGNALS:
    // Whether the list shows a record to act on; the list's own record buttons follow it.
    void recordAvailable(bool available);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void build();
    void watchForChanges();
    ui::PushButton* button(ListButton which) const;

    // BrowseHost
    void setButtonEnabled(ListButton button, bool enabled) override;
    void setButtonVisible(ListButton button, bool visible) override;
    void setDefaultButton(ListButton button) override;
    int popupMenu(const std::string& text) override;
    void postAccepted(ListButton button) override;
    void postCloseWindow() override;
    void closeWindow() override;
    int selectedTab() const override;
    void focusList() override;
    void setWaitCursor(bool on) override;
    void redisplay() override;
    QWidget* formOwner() const override;
    bool canSaveList() const override;
    void saveList() override;

    std::unique_ptr<store::ThreadState> m_ownState; // before the engine, which uses it
    store::ThreadState& m_state;
    BrowseWindowDeclaration m_declaration;
    ui::ListBox* m_list = nullptr;
    ui::Sheet* m_sheet = nullptr;
    std::map<ListButton, ui::PushButton*> m_buttons;
    std::unique_ptr<BrowseEngine> m_engine;
    std::unique_ptr<PageModel> m_model;
    std::vector<std::unique_ptr<ui::BusyCursor>> m_busy;
    bool m_opened = false;
    bool m_closing = false;
};

} // namespace fund::engines
