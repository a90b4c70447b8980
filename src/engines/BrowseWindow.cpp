#include "engines/BrowseWindow.h"

#include "engines/BrowseEngine.h"
#include "engines/ListSaving.h"
#include "engines/PageModel.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Resizer.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowModal.h"
#include "store/ThreadState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShowEvent>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace fund::engines {

BrowseWindow::BrowseWindow(std::unique_ptr<store::ThreadState> state, BrowseWindowDeclaration declaration,
                           QWidget* parent)
    : QDialog(parent), m_ownState(std::move(state)), m_state(*m_ownState),
      m_declaration(std::move(declaration)) {
    build();
}

BrowseWindow::BrowseWindow(store::ThreadState& state, BrowseWindowDeclaration declaration, QWidget* parent)
    : QDialog(parent), m_state(state), m_declaration(std::move(declaration)) {
    build();
}

BrowseWindow::~BrowseWindow() {
    // an open form works on this window's state: it goes first
    for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        delete dialog;
    }
    unregisterList(m_list);
    m_list->setModel(nullptr);
    m_busy.clear();
    m_model.reset();
    m_engine.reset(); // closes the file before the state it belongs to goes
}

void BrowseWindow::build() {
    setObjectName(m_declaration.label);
    setWindowTitle(m_declaration.caption);
    setModal(false);
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    m_sheet = new ui::Sheet(m_declaration.sheetLabel, this);
    for (const auto& tab : m_declaration.tabs) {
        m_sheet->addSheetTab(tab.label, tab.caption);
    }
    // the sheet only chooses the sort order; its pages hold nothing
    m_sheet->setDocumentMode(true);
    m_sheet->setMaximumHeight(m_sheet->tabBar()->sizeHint().height());
    m_sheet->setVisible(m_sheet->showsTabs());
    layout->addWidget(m_sheet);

    m_list = new ui::ListBox(m_declaration.listLabel, this);
    m_list->setFormat(m_declaration.format);
    for (int key : {ui::KeyCode::MouseLeftDouble, ui::KeyCode::Insert, ui::KeyCode::Delete,
                    ui::KeyCode::CtrlEnter, ui::KeyCode::Enter, ui::KeyCode::F5, ui::KeyCode::Backspace}) {
        m_list->armAlertKey(key);
    }
    layout->addWidget(m_list, 1);
    if (m_declaration.addControls) {
        m_declaration.addControls(*this, *layout);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const ListButtonDeclaration& b : m_declaration.buttons) {
        auto* pushButton = new ui::PushButton(b.label, b.text, this);
        m_buttons[b.button] = pushButton;
        buttons->addWidget(pushButton);
        if (b.hidden) {
            pushButton->hide();
        }
        connect(pushButton, &ui::PushButton::accepted, this, [this, which = b.button] {
            const ui::MessageOwnerScope owner(this);
            if (m_engine) {
                m_engine->accepted(which);
            }
        });
    }
    layout->addLayout(buttons);

    resize(ui::DialogUnits::of(this).toPixels(m_declaration.size));

    m_engine = std::make_unique<BrowseEngine>(m_state, m_declaration.definition, *m_list,
                                              static_cast<BrowseHost&>(*this));
    m_model =
        std::make_unique<PageModel>(*m_engine, m_state.file(m_declaration.definition.file).declaration());
    m_list->setModel(m_model.get());
    registerList(this, m_list, [this] { saveList(); });

    connect(m_list, &ui::ListBox::listEvent, this, [this](const ui::ListBoxEvent& e) {
        const ui::MessageOwnerScope owner(this);
        m_engine->listEvent(e);
    });
    connect(m_sheet, &ui::Sheet::newSelection, this, [this](int) {
        const ui::MessageOwnerScope owner(this);
        if (m_opened) {
            m_engine->sheetEvent();
        }
    });
    connect(m_sheet, &ui::Sheet::accepted, this, [this](int) {
        const ui::MessageOwnerScope owner(this);
        if (m_opened) {
            m_engine->sheetEvent();
        }
    });
}

int BrowseWindow::runModal(store::ThreadState& state, BrowseWindowDeclaration declaration, QWidget* parent) {
    BrowseWindow window(state, std::move(declaration), parent);
    ui::WindowModal::exec(window, parent);
    return window.engine().finish();
}

void BrowseWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_opened) {
        return;
    }
    m_opened = true;
    auto* resizer = new ui::Resizer(this);
    connect(resizer, &ui::Resizer::sized, this, [this] { m_engine->sized(); });
    watchForChanges();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
            const ui::MessageOwnerScope owner(this);
            m_engine->gainFocus();
        });
    }
    // once the layout has given the list box its size, so the first page fills it
    QMetaObject::invokeMethod(
        this,
        [this] {
            const ui::MessageOwnerScope owner(this);
            m_engine->openWindow();
        },
        Qt::QueuedConnection);
}

bool BrowseWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_opened && isWindow()) {
        const ui::MessageOwnerScope owner(this);
        m_engine->gainFocus();
    }
    return QDialog::event(event);
}

void BrowseWindow::closeEvent(QCloseEvent* event) {
    // the window stays while its form, which works on its state, is open
    if (m_engine && m_engine->inForm()) {
        event->ignore();
        return;
    }
    // the close box works as the Close button does
    if (!m_closing && m_engine) {
        m_engine->accepted(ListButton::Close);
    }
    event->accept();
}

void BrowseWindow::reject() {
    // Escape closes the list as its Close button does
    if (m_engine) {
        m_engine->accepted(ListButton::Close);
    }
}

ui::PushButton* BrowseWindow::button(ListButton which) const {
    const auto it = m_buttons.find(which);
    return it == m_buttons.end() ? nullptr : it->second;
}

void BrowseWindow::setButtonEnabled(ListButton which, bool enabled) {
    if (auto* b = button(which)) {
        b->setEnabled(enabled);
    }
    // the engine enables Change exactly when a record is highlighted
    if (which == ListButton::Change) {
        Q_EMIT recordAvailable(enabled);
    }
}

void BrowseWindow::setButtonVisible(ListButton which, bool visible) {
    if (auto* b = button(which)) {
        b->setVisible(visible);
    }
}

void BrowseWindow::setDefaultButton(ListButton which) {
    if (auto* b = button(which)) {
        b->setDefaultButton(true);
    }
}

int BrowseWindow::popupMenu(const std::string& text) {
    return ui::PopupMenu::choose(text, QCursor::pos(), this);
}

void BrowseWindow::postAccepted(ListButton which) {
    if (auto* b = button(which)) {
        b->postAccepted();
    }
}

void BrowseWindow::postCloseWindow() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QPointer<BrowseWindow> alive(this);
            m_engine->reportFailure(); // its box runs the event loop: the window may go meanwhile
            if (alive) {
                closeWindow();
            }
        },
        Qt::QueuedConnection);
}

void BrowseWindow::closeWindow() {
    if (m_closing) {
        return;
    }
    if (ui::WindowModal::blocked(this) || m_engine->inForm()) {
        // a read error while a box or form of this window is open: once it has ended
        ui::WindowModal::whenFree(this, [self = QPointer<BrowseWindow>(this)] {
            if (self) {
                self->postCloseWindow();
            }
        });
        return;
    }
    m_closing = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        m_engine->finish();
        // later: this may run inside the subwindow's own close
        QMetaObject::invokeMethod(sub, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    done(m_engine->listState().response);
}

int BrowseWindow::selectedTab() const {
    return m_sheet->selectedTab(); // 0 without a selected tab: the engine decides
}

void BrowseWindow::focusList() {
    m_list->setFocus(Qt::OtherFocusReason);
}

void BrowseWindow::setWaitCursor(bool on) {
    if (on) {
        m_busy.push_back(std::make_unique<ui::BusyCursor>());
    } else if (!m_busy.empty()) {
        m_busy.pop_back();
    }
}

void BrowseWindow::redisplay() {
    update();
}

void BrowseWindow::watchForChanges() {
    // other windows' and workstations' changes show by themselves, not while the window waits
    auto* watch = new QTimer(this);
    watch->setInterval(changeWatchMs);
    connect(watch, &QTimer::timeout, this, [this] {
        if (!ui::WindowModal::blocked(this) && !m_closing) {
            const ui::MessageOwnerScope owner(this);
            m_engine->checkForChanges();
        }
    });
    watch->start();
}

QWidget* BrowseWindow::formOwner() const {
    return const_cast<BrowseWindow*>(this);
}

bool BrowseWindow::canSaveList() const {
    return canSaveLists();
}

void BrowseWindow::saveList() {
    engines::saveList({this, m_state, *m_engine, m_list->format()});
}

} // namespace fund::engines
