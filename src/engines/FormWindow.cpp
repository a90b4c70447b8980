/*
 * Runs a form as a dialog, either waiting for its end or handing the response to a callback. Both
 * ways ask the engine to open first and build controls only if a window is needed. Window events
 * go to the engine, which decides when to close; the ending then runs through done(), end() and
 * the engine's finish().
 */
#include "engines/FormWindow.h"

#include "engines/FormEngine.h"
#include "platform/ui/Resizer.h"
#include "platform/ui/WindowModal.h"

#include <QShowEvent>
#include <utility>

namespace fund::engines {

FormWindow::FormWindow(store::ThreadState& state, QWidget* parent) : QDialog(parent), m_state(state) {}

// Resetting the engine runs its finish(), which needs m_state, so a form destroyed early still
// closes its file.
FormWindow::~FormWindow() {
    m_wait.clear();
    m_engine.reset();
}

void FormWindow::setDefinition(FormDefinition definition) {
    m_engine = std::make_unique<FormEngine>(m_state, std::move(definition), static_cast<FormHost&>(*this));
}

int FormWindow::runModal(QWidget* caller) {
    if (!m_engine->open()) {
        return m_engine->finish();
    }
    build();
    setTitle(m_engine->title());
    ui::WindowModal::exec(*this, caller);
    end();
    return m_engine->finish();
}

void FormWindow::startOwned(FormWindow* window, QWidget* owner, std::function<void(int response)> done) {
    if (!window->m_engine->open()) {
        const int response = window->m_engine->finish();
        // Never shown, so it can be deleted directly; the response is read beforehand because the
        // engine goes with the window.
        delete window;
        done(response);
        return;
    }
    window->build();
    window->setTitle(window->m_engine->title());
    connect(window, &QDialog::finished, window, [window, done = std::move(done)] {
        if (std::exchange(window->m_answered, true)) {
            return;
        }
        window->end();
        const int response = window->m_engine->finish();
        // Deferred, because this handler runs inside the window's own finished signal.
        window->deleteLater();
        done(response);
    });
    ui::WindowModal::open(*window, owner);
}

void FormWindow::end() {
    m_engine->closing();
    formEnded();
}

void FormWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_opened) {
        return;
    }
    m_opened = true;
    // Made after the first show, and once only, since a hidden window may be shown again.
    auto* resizer = new ui::Resizer(this);
    connect(resizer, &ui::Resizer::sized, this, [this] { sized(); });
    windowShown();
}

void FormWindow::sized() {
    m_engine->sized();
}

bool FormWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && isShowing()) {
        m_engine->gainFocus();
    }
    return QDialog::event(event);
}

// The base reject() is not called: the engine sets the response, then closes through
// closeWindow().
void FormWindow::reject() {
    // Escape and the close box cancel, as the Cancel button does
    if (!m_ended) {
        m_engine->cancelPressed();
    }
}

void FormWindow::done(int result) {
    // Set before the base call, which hides the dialog and emits finished, so nothing triggered by
    // those ends the form again.
    m_ended = true;
    QDialog::done(result);
}

void FormWindow::setTitle(const std::string& utf8) {
    if (!utf8.empty()) {
        setWindowTitle(QString::fromStdString(utf8));
    }
}

void FormWindow::setWaitCursor(bool on) {
    m_wait.set(on);
}

void FormWindow::postCompleted() {
    QMetaObject::invokeMethod(
        this, [this] { m_engine->completed(); }, Qt::QueuedConnection);
}

void FormWindow::closeWindow() {
    if (!m_ended) {
        done(m_engine->formState().response);
    }
}

} // namespace fund::engines
