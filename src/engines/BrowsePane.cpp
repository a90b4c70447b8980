/*
 * Joins a list box, a sort-order sheet and a set of buttons to one browse engine. Widget signals
 * come in through lambdas connected in the constructor and are passed on to the engine, which
 * answers through the privately inherited host calls that act on the same widgets. List and button
 * events pass from construction on, while sheet events and the watch for changes wait until
 * opened() has been called. Closing is handed to the owner's callback, and saving goes either to
 * the owner's own routine or to the general one.
 */
#include "engines/BrowsePane.h"

#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "engines/ChangeWake.h"
#include "engines/ListSaving.h"
#include "engines/PageModel.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowModal.h"
#include "store/ThreadState.h"

#include <QCursor>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace fund::engines {

// Builds in dependency order: the engine needs the widgets and the button map, the model needs the
// engine, and the connections come last, when both exist.
BrowsePane::BrowsePane(store::ThreadState& state, BrowseDefinition definition, ui::ListBox& list,
                       ui::Sheet& sheet, std::map<ListButton, ui::PushButton*> buttons, QWidget& window,
                       std::function<void()> close, PaneRole role)
    : m_state(state), m_list(list), m_sheet(sheet), m_buttons(std::move(buttons)), m_window(window),
      m_close(std::move(close)) {
    for (int key : {ui::KeyCode::MouseLeftDouble, ui::KeyCode::Insert, ui::KeyCode::Delete,
                    ui::KeyCode::CtrlEnter, ui::KeyCode::F5, ui::KeyCode::Backspace}) {
        m_list.armAlertKey(key);
    }
    if (role == PaneRole::ListWindow) {
        m_list.armAlertKey(ui::KeyCode::Enter);
    }
    // Must come before the next statement, which moves the definition away and with it the file it
    // names.
    const driver::FileDeclaration& declaration = state.file(definition.file).declaration();
    // The cast has to be written here: the host interface is a private base, so make_unique could
    // not convert the pane by itself. The owner's public callbacks are still empty while the
    // engine is being constructed.
    m_engine =
        std::make_unique<BrowseEngine>(state, std::move(definition), m_list, static_cast<BrowseHost&>(*this));
    m_model = std::make_unique<PageModel>(*m_engine, declaration);
    m_list.setModel(m_model.get());
    // The callback holds this pane, so the destructor has to unregister the list.
    registerList(&m_window, &m_list, [this] { saveList(); });

    QObject::connect(&m_list, &ui::ListBox::listEvent, m_alive.get(), [this](const ui::ListBoxEvent& e) {
        const ui::MessageOwnerScope owner(&m_window);
        m_engine->listEvent(e);
    });
    const auto sheetEvent = [this] {
        const ui::MessageOwnerScope owner(&m_window);
        if (m_opened) {
            m_engine->sheetEvent();
        }
    };
    QObject::connect(&m_sheet, &ui::Sheet::newSelection, m_alive.get(), sheetEvent);
    QObject::connect(&m_sheet, &ui::Sheet::accepted, m_alive.get(), sheetEvent);
    if (role == PaneRole::PartOfWindow) {
        QObject::connect(&m_sheet, &ui::Sheet::selected, m_alive.get(), sheetEvent);
    }
    // other windows' and workstations' changes show by themselves, not while the window waits
    const auto lookForChanges = [this] {
        // A look skipped here is made up for, as the repeating timer comes back to it on a later
        // tick.
        if (m_opened && !ui::WindowModal::blocked(ui::WindowModal::ownerOf(&m_window))) {
            const ui::MessageOwnerScope owner(&m_window);
            m_engine->checkForChanges();
        }
    };
    // May be null; the timer below then does the watching alone, at its other interval.
    m_wake = ChangeWake::of(state.connection());
    if (m_wake) {
        QObject::connect(m_wake.get(), &ChangeWake::changed, m_alive.get(), lookForChanges);
    }
    // The list box owns the timer, so it can go on ticking after the pane has gone; the
    // connection's context, m_alive, ends the calls.
    auto* watch = new QTimer(&m_list);
    watch->setInterval(m_wake ? BrowseWindow::serverChangeWatchMs : BrowseWindow::changeWatchMs);
    QObject::connect(watch, &QTimer::timeout, m_alive.get(), [this, lookForChanges] {
        if (m_wake) {
            m_wake->follow();
        }
        lookForChanges();
    });
    watch->start();
    for (const auto& [which, pushButton] : m_buttons) {
        // Copies the key into the handler, which runs long after the loop variable is gone.
        QObject::connect(pushButton, &ui::PushButton::accepted, m_alive.get(), [this, which = which] {
            const ui::MessageOwnerScope owner(&m_window);
            m_engine->accepted(which);
        });
    }
}

BrowsePane::~BrowsePane() {
    m_alive.reset(); // first, so no signal reaches the pane while it goes
    unregisterList(&m_list);
    // The list box lets go of the model before the model is destroyed, and the model goes before
    // the engine it refers to.
    m_list.setModel(nullptr);
    m_wait.clear();
    m_model.reset();
    m_engine.reset(); // counts its files down while the state still stands
}

QWidget* BrowsePane::formOwner() const {
    return &m_window;
}

// Null for a button this list lacks; the callers test for it, so a request for such a button does
// nothing to the widgets.
ui::PushButton* BrowsePane::button(ListButton which) const {
    const auto it = m_buttons.find(which);
    return it == m_buttons.end() ? nullptr : it->second;
}

void BrowsePane::setButtonEnabled(ListButton which, bool enabled) {
    if (auto* b = button(which)) {
        b->setEnabled(enabled);
    }
    // Stands outside the test above, so the owner hears of a record coming or going even when the
    // list has no Change button.
    if (which == ListButton::Change && recordAvailable) {
        recordAvailable(enabled);
    }
}

void BrowsePane::setButtonVisible(ListButton which, bool visible) {
    if (auto* b = button(which)) {
        b->setVisible(visible);
    }
}

void BrowsePane::setDefaultButton(ListButton which) {
    if (auto* b = button(which)) {
        b->setDefaultButton(true);
    }
}

int BrowsePane::popupMenu(const std::string& text) {
    return ui::PopupMenu::choose(text, QCursor::pos(), &m_window);
}

void BrowsePane::postAccepted(ListButton which) {
    if (auto* b = button(which)) {
        b->postAccepted();
    }
}

void BrowsePane::postCloseWindow() {
    // Queued, so the engine call that asked for the closing returns before the failure is shown
    // and the window ends.
    QMetaObject::invokeMethod(
        &m_window,
        [this] {
            // the pane lives as long as its window; the failure's box may outlast both
            const QPointer<QWidget> alive(&m_window);
            m_engine->reportFailure();
            if (alive) {
                closeWindow();
            }
        },
        Qt::QueuedConnection);
}

void BrowsePane::closeWindow() {
    if (m_close) {
        m_close();
    }
}

int BrowsePane::selectedTab() const {
    return m_sheet.selectedTab();
}

// False when the owner has set no callback, as calling an empty std::function would throw.
bool BrowsePane::validatingAllFields() const {
    return validating && validating();
}

void BrowsePane::focusList() {
    m_list.setFocus(Qt::OtherFocusReason);
}

void BrowsePane::setWaitCursor(bool on) {
    m_wait.set(on);
}

void BrowsePane::redisplay() {
    m_window.update();
}

// An owner's own routine is enough to offer saving, whatever canSaveLists() says.
bool BrowsePane::canSaveList() const {
    return saveInstead || canSaveLists();
}

void BrowsePane::saveList() {
    if (saveInstead) {
        saveInstead();
        return;
    }
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function.
    engines::saveList({&m_window, m_state, *m_engine, m_list.format()});
}

} // namespace fund::engines
