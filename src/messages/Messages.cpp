/*
 * Turns a message number into a translated box, shows it through the message service and, for
 * numbers that carry a stop text, halts the program afterwards. SaveErrorState puts a connection's
 * error into one slot shared by the whole process; errorDescription takes it out and empties the
 * slot, so the next box reports that failure instead of the state left behind by the rollback.
 * ShowWarning finds the declaration, gets the description, lets messageText fill the pattern and
 * passes the box on. A caller that wants its failure described after a rollback therefore calls
 * SaveErrorState first. The slot is read and written under its mutex.
 */
#include "messages/Messages.h"

#include "platform/driver/Connection.h"
#include "platform/text/Tr.h"
#include "platform/ui/MessageService.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace fund::messages {
namespace {

using ui::Button;
using ui::Icon;

// The error and its lock live together. The slot is not per thread, so an error saved on one
// thread can be taken and shown by another.
struct SavedErrorStore {
    std::mutex mutex;
    driver::ErrorState error;
};

// The static is built on the first call, and the language makes that safe between threads, so the
// slot is usable however early the first error comes.
SavedErrorStore& saved() {
    static SavedErrorStore s;
    return s;
}

// Drops trailing spaces only, as blank-padded names have them; leading spaces stay, and a text of
// nothing but spaces becomes empty.
std::string trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return std::string(s);
}

// Gives "text (code)". For FileSystemError both come from the driver and the text is not
// translated; for other codes the text is trimmed first, because the translation is looked up by
// the exact string. A text "Busy  " with code 5 and no translation gives "Busy (5)".
std::string describe(const driver::ErrorState& e) {
    if (e.code == driver::FileSystemError) {
        return trimmed(e.driverText) + " (" + trimmed(std::to_string(e.driverCode)) + ")";
    }
    return fund::text::Tr::tr(trimmed(e.text).c_str()) + " (" + std::to_string(e.code) + ")";
}

// Cuts to 150 characters without splitting a UTF-8 sequence.
std::string limited(std::string s) {
    // Counts characters begun, not bytes: a continuation byte (10xxxxxx) fails the first test and
    // is not counted. 150 Cyrillic letters of two bytes each thus keep all their 300 bytes.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && ++chars > 150) {
            // Here i is the first byte of character 151, so the cut removes that character whole
            // and leaves valid UTF-8.
            s.resize(i);
            break;
        }
    }
    return s;
}

std::string lower(std::string s) {
    // The unsigned char parameter matters: the bytes of a UTF-8 text can be negative as plain
    // char, and std::tolower is undefined for such values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// How one numbered box looks and whether it ends the program. Title and stop are kept as source
// strings and translated only when ShowWarning uses them, so the table can be constant.
struct Declaration {
    Message number;
    const char* title;
    Icon icon;
    // Button values joined with |; defaultButton has to be one of them.
    int buttons;
    int defaultButton;
    const char* stop; // text of the program stop after the box, or nullptr
};

// Titles, icons, buttons and stops per number; the texts are joined in messageText().
constexpr Declaration declarations[] = {
    {Message::InvalidFile, FUND_TRANSLATE_NOOP("Fund", "Invalid File"), Icon::Exclamation, Button::Ok,
     Button::Ok, FUND_TRANSLATE_NOOP("Fund", "Invalid File!")},
    {Message::InvalidKey, FUND_TRANSLATE_NOOP("Fund", "Invalid Key"), Icon::Question,
     Button::Yes | Button::No, Button::Yes, FUND_TRANSLATE_NOOP("Fund", "Invalid Key!")},
    {Message::KeyRebuildError, FUND_TRANSLATE_NOOP("Fund", "Key Rebuild Error"), Icon::Exclamation,
     Button::Ok, Button::Ok, FUND_TRANSLATE_NOOP("Fund", "Error Rebuilding Key!")},
    {Message::FileCreationError, FUND_TRANSLATE_NOOP("Fund", "File Creation Error"), Icon::Exclamation,
     Button::Ok, Button::Ok, FUND_TRANSLATE_NOOP("Fund", "File Creation Error!")},
    {Message::CreatedFileOpenError, FUND_TRANSLATE_NOOP("Fund", "File Creation Error"), Icon::Exclamation,
     Button::Ok, Button::Ok, FUND_TRANSLATE_NOOP("Fund", "File Creation Error!")},
    {Message::RecordInsertError, FUND_TRANSLATE_NOOP("Fund", "Record Insert Error"), Icon::Exclamation,
     Button::Ok, Button::Ok, nullptr},
    {Message::UpdateOperationError, FUND_TRANSLATE_NOOP("Fund", "Update Operation Error"), Icon::Exclamation,
     Button::Ok, Button::Ok, nullptr},
    {Message::RecordUpdateRetry, FUND_TRANSLATE_NOOP("Fund", "Record Update Error"), Icon::Exclamation,
     Button::Yes | Button::No | Button::Cancel, Button::Cancel, nullptr},
    {Message::DeleteOperationError, FUND_TRANSLATE_NOOP("Fund", "Delete Operation Error"), Icon::Exclamation,
     Button::Ok, Button::Ok, nullptr},
    {Message::RecordDeleteRetry, FUND_TRANSLATE_NOOP("Fund", "Record Update Error"), Icon::Exclamation,
     Button::Yes | Button::No | Button::Cancel, Button::Cancel, nullptr},
    {Message::InsertNotAllowed, FUND_TRANSLATE_NOOP("Fund", "Invalid Request"), Icon::Exclamation, Button::Ok,
     Button::Ok, nullptr},
    {Message::ChangeNotAllowed, FUND_TRANSLATE_NOOP("Fund", "Invalid Request"), Icon::Exclamation, Button::Ok,
     Button::Ok, nullptr},
    {Message::DuplicateKey, FUND_TRANSLATE_NOOP("Fund", "Duplicate Key Error"), Icon::Exclamation, Button::Ok,
     Button::Ok, nullptr},
    {Message::AutoIncrementError, FUND_TRANSLATE_NOOP("Fund", "Auto Increment Error"), Icon::Exclamation,
     Button::Retry | Button::Cancel, Button::Cancel, nullptr},
    {Message::FileAccessError, FUND_TRANSLATE_NOOP("Fund", "File Access Error"), Icon::Exclamation,
     Button::Ok, Button::Ok, nullptr},
    {Message::ConfirmDelete, FUND_TRANSLATE_NOOP("Fund", "Confirm Delete"), Icon::Question,
     Button::Ok | Button::Cancel, Button::Cancel, nullptr},
    {Message::TransactionFramingError, FUND_TRANSLATE_NOOP("Fund", "Transaction Framing Error"),
     Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {Message::RecordRetrievalError, FUND_TRANSLATE_NOOP("Fund", "Record Retrieval Error"), Icon::Exclamation,
     Button::Ok, Button::Ok, nullptr},
    {Message::ViewOpenError, FUND_TRANSLATE_NOOP("Fund", "View Open Error"), Icon::Exclamation, Button::Ok,
     Button::Ok, nullptr},
    {Message::RecordChanged, FUND_TRANSLATE_NOOP("Fund", "Record Was Not Updated"), Icon::Exclamation,
     Button::Ok, Button::Ok, nullptr},
    {Message::RecordDeleted, FUND_TRANSLATE_NOOP("Fund", "Record Was Deleted"), Icon::Exclamation, Button::Ok,
     Button::Ok, nullptr},
    {Message::RecordDeletedStoreAnew, FUND_TRANSLATE_NOOP("Fund", "Record Was Deleted"), Icon::Question,
     Button::Yes | Button::No, Button::Yes, nullptr},
};

// The texts per number; %1 is the error description E, %2 and %3 the texts T1 and T2.
struct MessageText {
    Message number;
    // A pattern may leave markers out: InvalidKey has only %2, so the error is taken from the slot
    // but does not appear in the box.
    const char* text;
};

// Kept apart from the declarations and matched by number alone, so the order is free, but a new
// message needs an entry in both tables: without one here its box has an empty text.
constexpr MessageText texts[] = {
    {Message::InvalidFile,
     FUND_TRANSLATE_NOOP("Fund", "Error: (%1) accessing %2.  Press OK to end this application.")},
    {Message::InvalidKey,
     FUND_TRANSLATE_NOOP("Fund", "%2 key file is invalid.  Do you want to rebuild the key?")},
    {Message::KeyRebuildError,
     FUND_TRANSLATE_NOOP("Fund", "Error: (%1) repairing key for %2.  Press OK to end this application.")},
    {Message::FileCreationError,
     FUND_TRANSLATE_NOOP("Fund", "Error: (%1) creating %2.  Press OK to end this application.")},
    {Message::CreatedFileOpenError,
     FUND_TRANSLATE_NOOP("Fund", "Error: (%1) opening created file:%2.  Press OK to end this application.")},
    {Message::RecordInsertError,
     FUND_TRANSLATE_NOOP("Fund", "An error was experienced during the update of record.  Error: %1.")},
    {Message::UpdateOperationError,
     FUND_TRANSLATE_NOOP("Fund", "An error (%1) was experienced when attempting to update a record from the "
                                 "file.  Probable Cause: %2.")},
    {Message::RecordUpdateRetry,
     FUND_TRANSLATE_NOOP(
         "Fund", "An error was experienced changing this record.  Do you want to try to save again?")},
    {Message::DeleteOperationError,
     FUND_TRANSLATE_NOOP(
         "Fund", "An error (%1) was experienced when attempting to delete a record from the file %2.")},
    {Message::RecordDeleteRetry,
     FUND_TRANSLATE_NOOP(
         "Fund", "An error was experienced deleting this record.  Do you want to try to save again?")},
    {Message::InsertNotAllowed,
     FUND_TRANSLATE_NOOP("Fund", "This procedure was called to insert a record, however inserts are not "
                                 "allowed for this procedure.  Press OK to return to the calling procedure")},
    {Message::ChangeNotAllowed,
     FUND_TRANSLATE_NOOP("Fund", "This procedure was called to change a record, however changes are not "
                                 "allowed for this procedure.  Press OK to return to the calling procedure")},
    {Message::DuplicateKey,
     FUND_TRANSLATE_NOOP("Fund", "Adding this record creates a duplicate entry for the key:%2")},
    {Message::AutoIncrementError,
     FUND_TRANSLATE_NOOP("Fund", "Attempts to automatically number this record have failed.  Error: %1.")},
    {Message::FileAccessError, FUND_TRANSLATE_NOOP("Fund", "File (%2) could not be opened.  Error: %1.")},
    {Message::ConfirmDelete,
     FUND_TRANSLATE_NOOP("Fund", "You've selected to delete the highlighted record.  Press OK to confirm "
                                 "deletion of this record.")},
    // %4 is T1 in lower case
    {Message::TransactionFramingError,
     FUND_TRANSLATE_NOOP("Fund", "Error: (%1) attempting to frame the %4 transaction on %3.  %2 transaction "
                                 "cancelled.")},
    {Message::RecordRetrievalError,
     FUND_TRANSLATE_NOOP("Fund", "Error: (%1) attempting to access a record from the %2 file.  Returning to "
                                 "previous window.")},
    {Message::ViewOpenError,
     FUND_TRANSLATE_NOOP("Fund", "Error: (%1) attempting to open the current VIEW. Filter and Range Limits "
                                 "ignored.")},
    // %2 is the recall key of the form that holds the record
    {Message::RecordChanged,
     FUND_TRANSLATE_NOOP("Fund", "This record was changed by another station. Those changes will now be "
                                 "displayed. Use the Ditto Button or %2 to recall your changes.")},
    {Message::RecordDeleted,
     FUND_TRANSLATE_NOOP("Fund", "This record was deleted by another station. Nothing was changed; the "
                                 "list now shows the records around it.")},
    {Message::RecordDeletedStoreAnew,
     FUND_TRANSLATE_NOOP("Fund", "This record was deleted by another station. Press Yes to store your "
                                 "entries as a new record, or No to discard them.")},
};

// The transaction names TransactionFramingError is given, so that they are shown translated.
constexpr const char* transactionNames[] = {FUND_TRANSLATE_NOOP("Fund", "Update"),
                                            FUND_TRANSLATE_NOOP("Fund", "Delete")};

// Compares exactly, case included: "Update" is translated, while "update" or a name not in the
// list comes back unchanged.
std::string translatedName(const std::string& name) {
    for (const char* known : transactionNames) {
        if (name == known) {
            return fund::text::Tr::tr(known);
        }
    }
    return name;
}

// The list passed to Tr::arg fills the markers by position: e is %1, the name %2, t2 %3 and the
// lowered name %4. With t1 "Update", t2 "BASE" and no translation, TransactionFramingError reads
// "attempting to frame the update transaction on BASE.  Update transaction cancelled."
std::string messageText(Message number, const std::string& e, const std::string& t1, const std::string& t2) {
    for (const MessageText& m : texts) {
        if (m.number == number) {
            // Only this message gets a word of the program's own vocabulary in t1. Elsewhere t1
            // can be the name of a file or key, which must be shown as it is even if it happens to
            // equal such a word.
            const std::string name = number == Message::TransactionFramingError ? translatedName(t1) : t1;
            return text::Tr::arg(fund::text::Tr::tr(m.text), {e, name, t2, lower(name)});
        }
    }
    // Reached when the number has no entry in texts.
    return {};
}

} // namespace

// The error is copied before the rollback because the rollback works on the same connection and
// could replace it. The inner block releases the lock first, so other threads do not wait for
// database work.
void SaveErrorState(driver::Connection& connection) {
    {
        std::lock_guard lock(saved().mutex);
        saved().error = connection.error();
    }
    connection.rollback();
}

// Returns a copy made under the lock and leaves the slot as it was; errorDescription is the call
// that consumes.
driver::ErrorState savedError() {
    std::lock_guard lock(saved().mutex);
    return saved().error;
}

void clearSavedError() {
    std::lock_guard lock(saved().mutex);
    // A fresh ErrorState stands for "nothing saved": errorDescription tests the code against 0.
    saved().error = {};
}

// A saved error wins over `current`, even when `current` is a failure too. With code 5 saved and
// code 0 current, the text describes 5; a second call then describes whatever `current` it is
// given.
std::string errorDescription(const driver::ErrorState& current) {
    driver::ErrorState e;
    {
        // Choosing and emptying happen under one lock, so two threads cannot both take the same
        // saved error.
        std::lock_guard lock(saved().mutex);
        e = saved().error.code != 0 ? saved().error : current;
        saved().error = {};
    }
    // Translation and cutting work on the local copy, outside the lock.
    return limited(describe(e));
}

// Shows one box per call and hands back the answer. The texts may be blank-padded; they are
// trimmed before they enter the pattern.
int ShowWarning(const driver::ErrorState& current, Message number, std::string_view text1,
                std::string_view text2) {
    const Declaration* message = nullptr;
    for (const Declaration& m : declarations) {
        if (m.number == number) {
            message = &m;
        }
    }
    // A number without a declaration shows no box and counts as answered with Ok. The return comes
    // before the saved error is touched, so that error stays for a later message.
    if (message == nullptr) {
        return Button::Ok;
    }
    // every call consumes SavedError, so a saved error is never shown twice
    const std::string e = errorDescription(current);
    ui::MessageBoxDeclaration box{fund::text::Tr::tr(message->title), message->icon, message->buttons,
                                  message->defaultButton,
                                  messageText(number, e, trimmed(text1), trimmed(text2))};
    const int answer = ui::messageService().show(box);
    // A stop text halts the program whatever the answer, except for InvalidKey, the one stopping
    // message that offers a choice: there only No stops, and Yes lets the caller go on to rebuild
    // the key.
    if (message->stop != nullptr && (number != Message::InvalidKey || answer == Button::No)) {
        ui::messageService().halt(fund::text::Tr::tr(message->stop));
    }
    // For InvalidKey the result is fixed to Yes, so a caller that gets control back needs no test
    // of its own before rebuilding. For other messages it is the button pressed.
    return number == Message::InvalidKey ? Button::Yes : answer;
}

} // namespace fund::messages
