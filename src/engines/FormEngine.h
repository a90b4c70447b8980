#pragma once

// The engine every record form runs on: adds, changes or deletes one record of one file
// on the record buffer of the calling list's thread, and answers in CallResponse.

#include "engines/FormDefinition.h"
#include "engines/FormHost.h"
#include "engines/FormState.h"
#include "engines/RecordCopy.h"
#include "store/OpenFiles.h"

#include <optional>
#include <string>

namespace fund::store {
class ThreadState;
}

namespace fund::engines {

// The record last submitted in a form procedure, kept for the whole run and shared by
// every later call of that procedure. Cleared the first time the procedure runs.
RecordCopy& DittoRecord(store::Procedure procedure, const driver::FileDeclaration& declaration);
// Back to the start of a run: no form has run yet.
void clearDittoRecords();

class FormEngine {
public:
    FormEngine(store::ThreadState& state, FormDefinition definition, FormHost& host);
    // Closes the file if the form did not finish first.
    ~FormEngine();
    FormEngine(const FormEngine&) = delete;
    FormEngine& operator=(const FormEngine&) = delete;

    // Opening, before the window shows: takes over the request, opens the file, primes an
    // insert, serves a delete. True when the window is to open.
    bool open();
    // The window is open: its title for the request (empty keeps the caption).
    std::string title() const;

    // Events of the window.
    void openWindow();
    void gainFocus();
    void sized();
    void okPressed();
    void cancelPressed();
    // The save sequence.
    void completed();
    // The ditto key in `field`; true when that field recalled its value.
    bool dittoKey(int keyCode, int field);
    bool dittoArmed(int field) const;
    // CloseWindow or CloseDown: the form ends.
    void closing();
    // Closing: counts the file down and leaves the response in CallResponse; returns it.
    int finish();

    const FormState& formState() const { return m_form; }
    const FormDefinition& definition() const { return m_definition; }

private:
    bool deleteConfirmed(); // the form's own delete question, "No" by default
    void saveInsert();
    void saveChange();
    // The record was deleted by another station: RecordDeletedStoreAnew, then add it anew or leave.
    void storeAsNewOrDiscard();

    store::ThreadState& m_state;
    FormDefinition m_definition;
    FormHost& m_host;
    std::optional<store::ProcedureFiles> m_files;
    FormState m_form;
    std::optional<RecordCopy> m_primed; // an insert's record as it stood when the window opened
    bool m_storeAsNew = false;          // a change whose record went is saved as a new one
    bool m_closingDone = false;
    bool m_finished = false;
};

} // namespace fund::engines
