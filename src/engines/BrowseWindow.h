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
class ListBox;
class Sheet;
} // namespace fund::ui

class QVBoxLayout;

namespace fund::engines {

class BrowseEngine;
class BrowsePane;
class BrowseWindow;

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
    // Saves the list its own way instead of its columns as shown (the change log saves each
    // entry's old and new values); empty for the columns.
    std::function<void(BrowseWindow& window)> saveList;
};

class BrowseWindow final : public QDialog {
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
    // How often a list looks whether its file changed elsewhere; on a database server the
    // look costs no round trip (the server's notifications wait on the socket), so it looks
    // often enough to show another workstation's change within half a second.
    static constexpr int changeWatchMs = 700;
    // On a server the server's word wakes the lists (ChangeWake); the watch only catches what
    // it cannot: a list held up by a modal window when it came, a connection made again.
    static constexpr int serverChangeWatchMs = 2000;

    BrowseEngine& engine();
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
    void closeWindow();

    std::unique_ptr<store::ThreadState> m_ownState; // before the engine, which uses it
    store::ThreadState& m_state;
    BrowseWindowDeclaration m_declaration;
    ui::ListBox* m_list = nullptr;
    std::unique_ptr<BrowsePane> m_pane;
    bool m_opened = false;
    bool m_closing = false;
};

} // namespace fund::engines
