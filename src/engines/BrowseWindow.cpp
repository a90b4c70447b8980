#include "engines/BrowseWindow.h"

#include "engines/BrowseEngine.h"
#include "engines/BrowsePane.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Resizer.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowModal.h"
#include "store/ThreadState.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShowEvent>
#include <QTabBar>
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
    m_pane.reset(); // closes the file before the state it belongs to goes
}

BrowseEngine& BrowseWindow::engine() {
    return m_pane->engine();
}

void BrowseWindow::build() {
    setObjectName(m_declaration.label);
    setWindowTitle(m_declaration.caption);
    setModal(false);
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    auto* sheet = new ui::Sheet(m_declaration.sheetLabel, this);
    for (const auto& tab : m_declaration.tabs) {
        sheet->addSheetTab(tab.label, tab.caption);
    }
    // the sheet only chooses the sort order; its pages hold nothing
    sheet->setDocumentMode(true);
    sheet->setMaximumHeight(sheet->tabBar()->sizeHint().height());
    sheet->setVisible(sheet->showsTabs());
    layout->addWidget(sheet);

    m_list = new ui::ListBox(m_declaration.listLabel, this);
    m_list->setFormat(m_declaration.format);
    layout->addWidget(m_list, 1);
    if (m_declaration.addControls) {
        m_declaration.addControls(*this, *layout);
    }

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    std::map<ListButton, ui::PushButton*> buttons;
    for (const ListButtonDeclaration& b : m_declaration.buttons) {
        auto* pushButton = new ui::PushButton(b.label, b.text, this);
        buttons[b.button] = pushButton;
        buttonRow->addWidget(pushButton);
        if (b.hidden) {
            pushButton->hide();
        }
    }
    layout->addLayout(buttonRow);

    resize(ui::DialogUnits::of(this).toPixels(m_declaration.size));

    m_pane = std::make_unique<BrowsePane>(
        m_state, m_declaration.definition, *m_list, *sheet, std::move(buttons), *this,
        [this] { closeWindow(); }, PaneRole::ListWindow);
    m_pane->recordAvailable = [this](bool available) { Q_EMIT recordAvailable(available); };
    if (m_declaration.saveList) {
        m_pane->saveInstead = [this] { m_declaration.saveList(*this); };
    }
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
    m_pane->opened();
    auto* resizer = new ui::Resizer(this);
    connect(resizer, &ui::Resizer::sized, this, [this] { engine().sized(); });
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
            const ui::MessageOwnerScope owner(this);
            engine().gainFocus();
        });
    }
    // once the layout has given the list box its size, so the first page fills it
    QMetaObject::invokeMethod(
        this,
        [this] {
            const ui::MessageOwnerScope owner(this);
            engine().openWindow();
        },
        Qt::QueuedConnection);
}

bool BrowseWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_opened && isWindow()) {
        const ui::MessageOwnerScope owner(this);
        engine().gainFocus();
    }
    return QDialog::event(event);
}

void BrowseWindow::closeEvent(QCloseEvent* event) {
    // the window stays while its form, which works on its state, is open
    if (m_pane && engine().inForm()) {
        event->ignore();
        return;
    }
    // the close box works as the Close button does
    if (!m_closing && m_pane) {
        engine().accepted(ListButton::Close);
    }
    event->accept();
}

void BrowseWindow::reject() {
    // Escape closes the list as its Close button does
    if (m_pane) {
        engine().accepted(ListButton::Close);
    }
}

void BrowseWindow::closeWindow() {
    if (m_closing) {
        return;
    }
    if (ui::WindowModal::blocked(this) || engine().inForm()) {
        // a read error while a box or form of this window is open: once it has ended
        ui::WindowModal::whenFree(this, [self = QPointer<BrowseWindow>(this)] {
            if (self) {
                self->m_pane->postClose();
            }
        });
        return;
    }
    m_closing = true;
    m_pane->closed(); // no more changes to watch for
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        engine().finish();
        // later: this may run inside the subwindow's own close
        QMetaObject::invokeMethod(sub, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    done(engine().listState().response);
}

} // namespace fund::engines
