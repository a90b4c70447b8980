/*
 * Blocks one window while its dialog is open, without Qt's own modality. Opening a dialog records
 * a Block in the application-wide Blocker, whose event filter swallows input meant for the blocked
 * window and brings the dialog forward on a click or a close. When the dialog finishes or is
 * destroyed, its block is removed, and actions parked by whenFree for windows that are now free
 * are queued. MessageOwnerScope separately keeps the widget that messages without a window of
 * their own should belong to.
 */
#include "platform/ui/WindowModal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>

namespace fund::ui {
namespace {

struct Block {
    QPointer<QWidget> owner;
    QPointer<QDialog> dialog;
    bool loop = false;
};

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Keeps the blocks and refuses a blocked window's input, for the whole application.
class Blocker final : public QObject {
    Q_OBJECT

public:
    static Blocker& instance() {
        static QPointer<Blocker> blocker;
        // Null again once the application object has gone, so a later one in the same process gets
        // a new filter.
        if (!blocker) {
            // it goes with the application, as do the windows it watches
            blocker = new Blocker(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(blocker);
        }
        return *blocker;
    }

    using QObject::QObject;

    std::vector<Block> blocks;
    std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> waiting;

    QDialog* blockerOf(const QWidget* window) const {
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
            if (it->owner == window && it->dialog) {
                return it->dialog;
            }
        }
        return nullptr;
    }

    void add(QDialog& dialog, QWidget* owner, bool loop) {
        blocks.push_back({owner, &dialog, loop});
        const auto end = [this, d = &dialog] { remove(d); };
        // A dialog may be deleted without finishing, so both signals end the block; a second
        // remove for the same dialog finds nothing to erase.
        QObject::connect(&dialog, &QDialog::finished, this, end);
        QObject::connect(&dialog, &QObject::destroyed, this, end);
    }

    void remove(const QObject* dialog) {
        // By the time destroyed is emitted the QPointer has already turned null, so the first test
        // cannot match and !b.dialog is what removes the block.
        std::erase_if(blocks, [dialog](const Block& b) { return b.dialog == dialog || !b.dialog; });
        runWaiting();
    }

    void runWaiting() {
        // Entries whose window exists and is still blocked go to the front and stay. From ready
        // on, the window is free or gone, and the action of a gone window is dropped.
        auto ready = std::partition(waiting.begin(), waiting.end(), [this](const auto& w) {
            return w.first && blockerOf(w.first) != nullptr;
        });
        std::vector<std::function<void()>> actions;
        for (auto it = ready; it != waiting.end(); ++it) {
            if (it->first) {
                actions.push_back(std::move(it->second));
            }
        }
        waiting.erase(ready, waiting.end());
        for (auto& action : actions) {
            // later: the dialog that ended is still on its way out
            QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
        }
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (blocks.empty() || !isInput(event->type()) || !receiver->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(receiver);
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
            QWidget* owner = it->owner;
            // isAncestorOf stops at window borders, so a dialog that is a child of the owner but a
            // window of its own still gets its input.
            if (owner == nullptr || !it->dialog || (owner != widget && !owner->isAncestorOf(widget))) {
                continue;
            }
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Close) {
                // the window's open dialog is where its work goes on
                it->dialog->raise();
                it->dialog->activateWindow();
            }
            // For a close event the ignored state is what keeps the window open; returning true
            // just stops the delivery.
            event->ignore();
            return true;
        }
        return false;
    }
};

QPointer<QWidget>& scopeOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

} // namespace

QWidget* WindowModal::ownerOf(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        // Inside an MDI frame this is the widget the QMdiSubWindow holds, not the subwindow or the
        // frame, so blocks and lookups must use that same pointer.
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()) != nullptr) {
            return w;
        }
    }
    return nullptr;
}

void WindowModal::open(QDialog& dialog, QWidget* caller) {
    QWidget* owner = ownerOf(caller);
    dialog.setWindowModality(Qt::NonModal);
    if (owner != nullptr) {
        Blocker::instance().add(dialog, owner, false);
    }
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

int WindowModal::exec(QDialog& dialog, QWidget* caller) {
    QWidget* owner = ownerOf(caller);
    // The dialog may be deleted while the loop runs; the guard then gives 0 instead of a read of
    // its result.
    QPointer<QDialog> guard(&dialog);
    dialog.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    Blocker::instance().add(dialog, owner, true);
    dialog.setResult(0);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    // A dialog that closed during show has already sent its quit, which a loop not yet running
    // ignores; entering the loop then would wait with nothing to end it.
    if (dialog.isVisible()) {
        loop.exec(QEventLoop::DialogExec);
    }
    Blocker::instance().remove(&dialog);
    return guard ? guard->result() : 0;
}

bool WindowModal::blocked(const QWidget* window) {
    return Blocker::instance().blockerOf(window) != nullptr;
}

std::vector<QDialog*> WindowModal::openDialogs() {
    std::vector<QDialog*> dialogs;
    const auto& blocks = Blocker::instance().blocks;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (it->dialog) {
            dialogs.push_back(it->dialog);
        }
    }
    return dialogs;
}

std::vector<QDialog*> WindowModal::waitingLoops() {
    std::vector<QDialog*> dialogs;
    const auto& blocks = Blocker::instance().blocks;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (it->dialog && it->loop) {
            dialogs.push_back(it->dialog);
        }
    }
    return dialogs;
}

QDialog* WindowModal::newest() {
    const std::vector<QDialog*> dialogs = openDialogs();
    return dialogs.empty() ? nullptr : dialogs.front();
}

void WindowModal::whenFree(QWidget* window, std::function<void()> action) {
    // A free window has its action run before whenFree returns, a blocked one later from the event
    // loop, so callers must allow for both.
    if (!blocked(window)) {
        action();
        return;
    }
    Blocker::instance().waiting.emplace_back(window, std::move(action));
}

MessageOwnerScope::MessageOwnerScope(QWidget* widget) : m_previous(scopeOwner()) {
    scopeOwner() = widget;
}

MessageOwnerScope::~MessageOwnerScope() {
    scopeOwner() = m_previous;
}

QWidget* MessageOwnerScope::current() {
    // A scope whose widget was deleted reads as null and falls through to the focus.
    if (QWidget* owner = scopeOwner()) {
        return WindowModal::ownerOf(owner);
    }
    if (QWidget* focus = QApplication::focusWidget()) {
        return WindowModal::ownerOf(focus);
    }
    return QApplication::activeWindow();
}

} // namespace fund::ui

#include "WindowModal.moc"
