/*
 * Takes one insert, change or delete from the caller's CallRequest to an answer in CallResponse,
 * working on the record buffer that both share. Opening comes first and may settle the request
 * without a window, as a delete does; otherwise the window reports its events here and the engine
 * answers through FormHost. OK leads to completed(), directly or after the pass over the fields,
 * and from there to the save. Ending takes two steps in order: closing() undoes what an unfinished
 * form added, then finish() releases the file and publishes the response.
 */
#include "engines/FormEngine.h"

#include "messages/Messages.h"
#include "platform/driver/File.h"
#include "platform/ui/MessageService.h"
#include "store/Guarded.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace fund::engines {

using messages::Message;

namespace {

struct DittoRegistry {
    std::mutex mutex;
    std::map<store::Procedure, RecordCopy> records;
};

// Built on first use, and one for the whole process, so a later form of the same procedure finds
// the earlier one's record.
DittoRegistry& dittoRegistry() {
    static DittoRegistry registry;
    return registry;
}

} // namespace

// The declaration matters only on a procedure's first call, when it shapes the cleared record;
// later calls return the kept copy untouched.
RecordCopy& DittoRecord(store::Procedure procedure, const driver::FileDeclaration& declaration) {
    DittoRegistry& registry = dittoRegistry();
    std::lock_guard lock(registry.mutex);
    auto [it, added] = registry.records.try_emplace(procedure);
    if (added) {
        it->second = RecordCopy::cleared(declaration);
    }
    return it->second; // map nodes stay put, so the reference outlives the lock
}

// References handed out by DittoRecord() dangle after this, so none may be held across the call.
void clearDittoRecords() {
    DittoRegistry& registry = dittoRegistry();
    std::lock_guard lock(registry.mutex);
    registry.records.clear();
}

FormEngine::FormEngine(store::ThreadState& state, FormDefinition definition, FormHost& host)
    : m_state(state), m_definition(std::move(definition)), m_host(host) {}

FormEngine::~FormEngine() {
    finish();
}

bool FormEngine::open() {
    m_form.request = m_state.CallRequest;
    m_form.receivedRequest = m_form.request;
    m_form.response = store::RequestCancelled;
    // Both are zeroed once the request is taken, so a form called from within this one does not
    // find a stale request or answer.
    m_state.CallRequest = 0;
    m_state.CallResponse = 0;

    m_files.emplace(m_state, m_definition.procedure);
    m_form.fileOpened = true;
    driver::File& file = m_state.file(m_definition.file);
    driver::RecordBuffer& record = m_state.buffer(m_definition.file);
    m_form.SavedRecord = RecordCopy::of(file.declaration(), record);
    // Called for its effect alone: the record now exists, so the ditto key pressed before anything
    // was submitted recalls cleared values.
    DittoRecord(m_definition.procedure, file.declaration());

    if (m_form.request == store::InsertRecord) {
        m_form.response = store::RequestCompleted;
        if (m_definition.prime && !m_definition.prime(m_state)) {
            m_form.response = store::RequestCancelled;
        }
        if (m_form.response == store::RequestCancelled) {
            return false;
        }
        m_form.response = store::RequestCancelled;
        // Copied after prime has run, so the values it filled in do not count as something the
        // user entered.
        m_primed = RecordCopy::of(file.declaration(), record);
    }

    if (m_form.request == store::DeleteRecord) {
        if (m_definition.confirmsDelete &&
            messages::ShowWarning(m_state.error(), Message::ConfirmDelete) != ui::Ok) {
            m_form.response = store::RequestCancelled;
            return false;
        }
        if (m_definition.deleteQuestion && !deleteConfirmed()) {
            m_form.response = store::RequestCancelled;
            return false;
        }
        // Each way out of this loop returns false, so a delete never opens the window. Success,
        // DeletedElsewhere and DeleteRefused end it at once; any other result asks, and only Yes
        // tries again.
        for (;;) {
            m_host.setWaitCursor(true);
            const int result = m_definition.deleteRecord ? m_definition.deleteRecord(m_state)
                                                         : store::GuardedDelete(m_state, m_definition.file);
            m_host.setWaitCursor(false);
            if (result == 0) {
                m_form.response = store::RequestCompleted;
                return false;
            }
            if (result == store::DeletedElsewhere || result == store::DeleteRefused) {
                m_form.response = store::RequestCancelled; // gone already, or not to go: nothing to try again
                return false;
            }
            if (messages::ShowWarning(m_state.error(), Message::RecordDeleteRetry) != ui::Yes) {
                m_form.response = store::RequestCancelled;
                return false;
            }
        }
    }

    m_form.windowOpened = true;
    return true;
}

bool FormEngine::deleteConfirmed() {
    const ui::MessageBoxDeclaration box{"Удаление записи", ui::Icon::Question, ui::Yes | ui::No, ui::No,
                                        m_definition.deleteQuestion(m_state)};
    return ui::messageService().show(box) == ui::Yes;
}

std::string FormEngine::title() const {
    switch (m_form.receivedRequest) {
    case store::InsertRecord:
        return m_definition.insertTitle;
    case store::ChangeRecord:
        return m_definition.changeTitle;
    default:
        return {};
    }
}

// If activation already drew the fields, gainFocus() has set firstRefreshDone and only the focus
// is moved here.
void FormEngine::openWindow() {
    if (!m_form.firstRefreshDone) {
        m_form.firstRefreshDone = true;
        m_host.redisplay();
    }
    m_host.focusFirstField();
}

void FormEngine::gainFocus() {
    m_form.forceRefresh = true;
    m_form.firstRefreshDone = true;
    m_host.redisplay();
}

void FormEngine::sized() {
    m_form.forceRefresh = true;
    m_host.redisplay();
}

// Goes by receivedRequest, which keeps the caller's request even after storeAsNewOrDiscard() has
// turned the working request into an insert.
void FormEngine::okPressed() {
    if (m_form.receivedRequest == store::InsertRecord || m_form.receivedRequest == store::ChangeRecord) {
        m_host.validateAllFields();
    } else {
        m_host.postCompleted();
    }
}

void FormEngine::cancelPressed() {
    m_form.response = store::RequestCancelled;
    m_host.closeWindow();
}

bool FormEngine::dittoArmed(int field) const {
    return m_definition.dittoKey != 0 &&
           std::find(m_definition.dittoFields.begin(), m_definition.dittoFields.end(), field) !=
               m_definition.dittoFields.end();
}

// Copies just this one field from the last submitted record into the buffer; the redisplay then
// carries it to the screen. The other fields of the buffer keep their values.
bool FormEngine::dittoKey(int keyCode, int field) {
    if (keyCode != m_definition.dittoKey || !dittoArmed(field)) {
        return false;
    }
    const driver::FileDeclaration& declaration = m_state.file(m_definition.file).declaration();
    DittoRecord(m_definition.procedure, declaration).copyFieldTo(field, m_state.buffer(m_definition.file));
    m_host.redisplay();
    return true;
}

void FormEngine::completed() {
    const driver::FileDeclaration& declaration = m_state.file(m_definition.file).declaration();
    // Runs before anything reads the buffer, so its changes are part of the comparison, the ditto
    // copy and the save alike.
    if (m_definition.settle) {
        m_definition.settle(m_state);
    }
    if (m_form.request == store::InsertRecord && !m_storeAsNew && m_primed &&
        m_primed->sameAs(m_state.buffer(m_definition.file))) {
        // nothing was entered: ends as a cancelled insert, and stores nothing
        cancelPressed();
        return;
    }
    // Kept before the save is tried, so the entries can be recalled even when the save fails.
    // saveChange() relies on this when another station's version replaces them in the buffer.
    DittoRecord(m_definition.procedure, declaration) =
        RecordCopy::of(declaration, m_state.buffer(m_definition.file));
    if (m_form.request == store::InsertRecord) {
        saveInsert();
    } else if (m_form.request == store::ChangeRecord) {
        saveChange();
    }
}

// On failure the window stays open with the response still cancelled, so leaving afterwards
// reports a cancelled insert. The definition's own saveInsert is passed over for a record stored
// anew, which goes in by a plain add.
void FormEngine::saveInsert() {
    bool saved = false;
    if (m_definition.saveInsert && !m_storeAsNew) {
        saved = m_definition.saveInsert(m_state);
    } else {
        m_state.file(m_definition.file).add();
        saved = m_state.error().ok();
        if (!saved) {
            messages::ShowWarning(m_state.error(), Message::RecordInsertError);
        }
    }
    if (saved) {
        m_form.response = store::RequestCompleted;
        m_host.closeWindow();
    } else {
        m_host.focusFirstField();
    }
}

// Only a Yes to the retry question goes round again. No closes the form as cancelled, and any
// other answer returns the user to the fields with the entries kept.
void FormEngine::saveChange() {
    for (;;) {
        m_form.response = store::RequestCancelled;
        m_host.setWaitCursor(true);
        // A record equal to its copy from opening is not written at all: the result is taken as 0
        // and the form closes as completed.
        const bool changed = !m_form.SavedRecord.sameAs(m_state.buffer(m_definition.file));
        const int result = changed ? store::GuardedRewrite(m_state, m_definition.file) : 0;
        m_host.setWaitCursor(false);
        if (result == 1) {
            const int answer = messages::ShowWarning(m_state.error(), Message::RecordUpdateRetry);
            if (answer == ui::Yes) {
                continue;
            }
            if (answer == ui::No) {
                m_host.closeWindow();
                return;
            }
            m_host.redisplay();
            m_host.focusFirstField();
            return;
        }
        if (result == 2) {
            // the other station's version is in the buffer; the ditto key brings back ours
            m_host.redisplay();
            m_host.focusFirstField();
            return;
        }
        if (result == store::DeletedElsewhere) {
            storeAsNewOrDiscard();
            return;
        }
        m_form.response = store::RequestCompleted;
        m_host.closeWindow();
        return;
    }
}

// Only request changes, not receivedRequest. If the add is refused, the next OK still passes over
// the fields as for a change, but completed() then sees InsertRecord and calls saveInsert() again
// instead of rewriting a record that is gone.
void FormEngine::storeAsNewOrDiscard() {
    if (messages::ShowWarning(m_state.error(), Message::RecordDeletedStoreAnew) != ui::Yes) {
        m_form.response = store::RequestCancelled;
        m_host.closeWindow();
        return;
    }
    // from here the form adds: a refused add keeps the entries for the next OK
    m_form.request = store::InsertRecord;
    m_storeAsNew = true;
    saveInsert();
}

// Must come before finish(), while the file is still open for removeAdded. The flag keeps a second
// call from removing twice.
void FormEngine::closing() {
    if (m_closingDone) {
        return;
    }
    m_closingDone = true;
    if (m_form.response != store::RequestCompleted && m_definition.removeAdded) {
        m_definition.removeAdded(m_state);
    }
}

// Does its work once, so the destructor's call after a normal end changes nothing. A response of 0
// is reported as RequestCancelled, so the caller never reads 0 as an answer.
int FormEngine::finish() {
    if (!m_finished) {
        m_finished = true;
        m_files.reset();
        m_form.fileOpened = false;
        m_form.windowOpened = false;
        m_state.CallResponse = m_form.response != 0 ? m_form.response : store::RequestCancelled;
    }
    return m_form.response != 0 ? m_form.response : store::RequestCancelled;
}

} // namespace fund::engines
