#pragma once

// The window of a record form, whatever it holds: the form procedure (run modally or
// started), the title per request, the wait cursor, Escape and the close box as Cancel, and
// the window's events to the form engine. FormDialog fills it with entry fields; a form
// with other content (a list of the record's details) fills it itself.

#include "engines/FormDefinition.h"
#include "engines/FormHost.h"
#include "platform/ui/WaitCursor.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

namespace fund::store {
class ThreadState;
}

namespace fund::engines {

class FormEngine;

class FormWindow : public QDialog, private FormHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormWindow)

public:
    ~FormWindow() override;

    FormEngine& engine() { return *m_engine; }
    store::ThreadState& threadState() { return m_state; }

protected:
    FormWindow(store::ThreadState& state, QWidget* parent);
    // The engine over the form's definition, once, from the form's constructor.
    void setDefinition(FormDefinition definition);

    // The form procedure on this window: takes CallRequest, opens the window unless the
    // request is served without one, leaves CallResponse and returns it. Modal to the
    // caller's window only, waiting in a local event loop.
    int runModal(QWidget* caller);
    // The same without waiting, for a window made with new: it opens on `owner`'s window,
    // `done` receives the response once it has ended (at once when it opens no window), and
    // the window deletes itself.
    static void startOwned(FormWindow* window, QWidget* owner, std::function<void(int response)> done);

    // Open and not yet ended.
    bool isShowing() const { return m_opened && !m_ended; }

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void reject() override;
    void done(int result) override;

    // FormHost, for the content too: Completed on a later turn; ends the window once.
    void postCompleted() override;
    void closeWindow() override;

private:
    // The window's controls, once the request needs a window.
    virtual void build() = 0;
    // The window has been shown for the first time.
    virtual void windowShown() = 0;
    // The user has resized the window.
    virtual void sized();
    // The form has ended, before the engine leaves its response.
    virtual void formEnded() {}
    void end();

    // FormHost; the content's redisplay, first field and pass over the fields are the form's
    void setTitle(const std::string& utf8) override;
    void setWaitCursor(bool on) override;

    store::ThreadState& m_state;
    std::unique_ptr<FormEngine> m_engine;
    ui::WaitCursor m_wait;
    bool m_opened = false;
    bool m_ended = false;
    bool m_answered = false; // a started form tells its caller once
};

} // namespace fund::engines
