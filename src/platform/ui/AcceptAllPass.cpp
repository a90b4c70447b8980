/*
 * Gathers the window's enabled, writable entry fields along the focus chain, then accepts them in
 * that order. A refusal is signalled at once, from within run(), while success is queued.
 */
#include "platform/ui/AcceptAllPass.h"

#include "platform/ui/EntryField.h"

#include <QWidget>
#include <vector>

namespace fund::ui {

AcceptAllPass::AcceptAllPass(QWidget* window) : QObject(window), m_window(window) {}

AcceptAllPass::~AcceptAllPass() = default;

bool AcceptAllPass::run() {
    // The focus chain is the tab order, hidden tabs of a sheet included.
    std::vector<EntryField*> fields;
    // The chain is a ring, so the walk ends on coming back to the window.
    for (QWidget* widget = m_window->nextInFocusChain(); widget && widget != m_window;
         widget = widget->nextInFocusChain()) {
        auto* field = qobject_cast<EntryField*>(widget);
        if (field && m_window->isAncestorOf(field) && field->isEnabled() && !field->isReadOnly()) {
            fields.push_back(field);
        }
    }
    m_running = true;
    for (EntryField* field : fields) {
        if (!field->accept()) {
            // Cleared before the signal, so its receivers already see the pass as over.
            m_running = false;
            Q_EMIT refused(field);
            return false;
        }
    }
    m_running = false;
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT completed(); }, Qt::QueuedConnection);
    return true;
}

} // namespace fund::ui
