/*
 * Turns a numbered warning into a message box and, for numbers with a stop text, into a halt of
 * the program. One error state is shared by the whole process: SaveErrorState copies it from a
 * connection before rolling back, and the next errorDescription prefers it to the caller's current
 * error and clears it. ShowWarning looks the number up in the table, has that description built,
 * joins it with the two texts and shows the box. Unknown numbers show nothing.
 */
#include "shell/Messages.h"

#include "platform/driver/Connection.h"
#include "platform/ui/MessageService.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace fund::shell {
namespace {

using ui::Button;
using ui::Icon;

// The mutex guards the error, because warnings and rollbacks may come from several threads. Code 0
// means that nothing is saved.
struct SavedErrorStore {
    std::mutex mutex;
    driver::ErrorState error;
};

// The static is built on first use, and the language makes that initialisation thread-safe; access
// to its error still needs the mutex.
SavedErrorStore& saved() {
    static SavedErrorStore s;
    return s;
}

// Strips trailing blanks only, such as the padding of fixed-length texts. Leading blanks, tabs and
// line breaks stay, and an all-blank text becomes empty.
std::string trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return std::string(s);
}

// A file system error is described by the driver's own text and code, other errors by the general
// ones. Text "Disk full  " with code 5 gives "Disk full (5)".
std::string describe(const driver::ErrorState& e) {
    if (e.code == driver::FileSystemError) {
        return trimmed(e.driverText) + " (" + trimmed(std::to_string(e.driverCode)) + ")";
    }
    return trimmed(e.text) + " (" + std::to_string(e.code) + ")";
}

// Cuts to 150 characters without splitting a UTF-8 sequence.
std::string limited(std::string s) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. The cut falls on the
    // first byte of character 151, so 200 two-byte letters are cut at byte 300 and the last letter
    // stays whole.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && ++chars > 150) {
            s.resize(i);
            break;
        }
    }
    return s;
}

// The parameter is unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char above 0x7F can be.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// One row per number. A stop text makes the warning fatal; with nullptr the caller goes on with
// the answer.
struct Message {
    int number;
    const char* title;
    Icon icon;
    int buttons;
    int defaultButton;
    const char* stop; // text of the program stop after the box, or nullptr
};

// Titles, icons, buttons and stops per number; the texts are joined in messageText().
constexpr Message messages[] = {
    {1, "Invalid File", Icon::Exclamation, Button::Ok, Button::Ok, "Invalid File!"},
    {2, "Invalid Key", Icon::Question, Button::Yes | Button::No, Button::Yes, "Invalid Key!"},
    {3, "Key Rebuild Error", Icon::Exclamation, Button::Ok, Button::Ok, "Error Rebuilding Key!"},
    {4, "File Creation Error", Icon::Exclamation, Button::Ok, Button::Ok, "File Creation Error!"},
    {5, "File Creation Error", Icon::Exclamation, Button::Ok, Button::Ok, "File Creation Error!"},
    {14, "Record Insert Error", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {15, "Update Operation Error", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {16, "Record Update Error", Icon::Exclamation, Button::Yes | Button::No | Button::Cancel, Button::Cancel,
     nullptr},
    {17, "Delete Operation Error", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {18, "Record Update Error", Icon::Exclamation, Button::Yes | Button::No | Button::Cancel, Button::Cancel,
     nullptr},
    {19, "Invalid Request", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {20, "Invalid Request", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {24, "Duplicate Key Error", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {25, "Auto Increment Error", Icon::Exclamation, Button::Retry | Button::Cancel, Button::Cancel, nullptr},
    {30, "File Access Error", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {32, "Confirm Delete", Icon::Question, Button::Ok | Button::Cancel, Button::Cancel, nullptr},
    {34, "Transaction Framing Error", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {35, "Record Retrieval Error", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {36, "View Open Error", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
    {38, "Record Was Not Updated", Icon::Exclamation, Button::Ok, Button::Ok, nullptr},
};

// A number added to the table needs a case here too, or its box comes up with an empty text. t1
// and t2 mean different things by number: a file, a key, a probable cause or, for 34, a
// capitalised action. There "Insert" appears as "insert" in mid-sentence and unchanged at the
// start of the next sentence.
std::string messageText(int number, const std::string& e, const std::string& t1, const std::string& t2) {
    switch (number) {
    case 1:
        return "Error: (" + e + ") accessing " + t1 + ".  Press OK to end this application.";
    case 2:
        return t1 + " key file is invalid.  Do you want to rebuild the key?";
    case 3:
        return "Error: (" + e + ") repairing key for " + t1 + ".  Press OK to end this application.";
    case 4:
        return "Error: (" + e + ") creating " + t1 + ".  Press OK to end this application.";
    case 5:
        return "Error: (" + e + ") opening created file:" + t1 + ".  Press OK to end this application.";
    case 14:
        return "An error was experienced during the update of record.  Error: " + e + ".";
    case 15:
        return "An error (" + e +
               ") was experienced when attempting to update a record from the file.  Probable Cause: " + t1 +
               ".";
    case 16:
        return "An error was experienced changing this record.  Do you want to try to save again?";
    case 17:
        return "An error (" + e + ") was experienced when attempting to delete a record from the file " + t1 +
               ".";
    case 18:
        return "An error was experienced deleting this record.  Do you want to try to save again?";
    case 19:
        return "This procedure was called to insert a record, however inserts are not allowed for this "
               "procedure.  "
               "Press OK to return to the calling procedure";
    case 20:
        return "This procedure was called to change a record, however changes are not allowed for this "
               "procedure.  "
               "Press OK to return to the calling procedure";
    case 24:
        return "Adding this record creates a duplicate entry for the key:" + t1;
    case 25:
        return "Attempts to automatically number this record have failed.  Error: " + e + ".";
    case 30:
        return "File (" + t1 + ") could not be opened.  Error: " + e + ".";
    case 32:
        return "You've selected to delete the highlighted record.  Press OK to confirm deletion of this "
               "record.";
    case 34:
        return "Error: (" + e + ") attempting to frame the " + lower(t1) + " transaction on " + t2 + ".  " +
               t1 + " transaction cancelled.";
    case 35:
        return "Error: (" + e + ") attempting to access a record from the " + t1 +
               " file.  Returning to previous window.";
    case 36:
        return "Error: (" + e + ") attempting to open the current VIEW. Filter and Range Limits ignored.";
    case 38:
        return "This record was changed by another station. Those changes will now be displayed. Use the "
               "Ditto Button "
               "or Ctrl+' to recall your changes.";
    default:
        return {};
    }
}

} // namespace

// The copy comes before the rollback, so whatever error state the rollback leaves in the
// connection cannot replace the cause. The lock is released first, so other threads do not wait
// for the rollback.
void SaveErrorState(driver::Connection& connection) {
    {
        std::lock_guard lock(saved().mutex);
        saved().error = connection.error();
    }
    connection.rollback();
}

// Returns a copy and leaves the saved error in place, unlike errorDescription.
driver::ErrorState savedError() {
    std::lock_guard lock(saved().mutex);
    return saved().error;
}

void clearSavedError() {
    std::lock_guard lock(saved().mutex);
    saved().error = {};
}

// Choosing and clearing happen under one lock, so two threads cannot both report the same saved
// error. With a saved code of 40 the first call describes 40 whatever `current` holds; the next
// call falls back to `current`.
std::string errorDescription(const driver::ErrorState& current) {
    driver::ErrorState e;
    {
        std::lock_guard lock(saved().mutex);
        e = saved().error.code != 0 ? saved().error : current;
        saved().error = {};
    }
    return limited(describe(e));
}

// Returns the button pressed, for the caller to act on. An unknown number returns Ok before the
// error is described, so a saved error then stays for the next warning.
int ShowWarning(const driver::ErrorState& current, int number, std::string_view text1,
                std::string_view text2) {
    const Message* message = nullptr;
    for (const Message& m : messages) {
        if (m.number == number) {
            message = &m;
        }
    }
    if (message == nullptr) {
        return Button::Ok;
    }
    // every call consumes SavedError, so a saved error is never shown twice
    const std::string e = errorDescription(current);
    // The texts are trimmed here, so callers may pass blank-padded names.
    ui::MessageBoxDeclaration box{message->title, message->icon, message->buttons, message->defaultButton,
                                  messageText(number, e, trimmed(text1), trimmed(text2))};
    const int answer = ui::messageService().show(box);
    // Number 2 halts on No alone, as Yes means that the key is to be rebuilt; the other numbers
    // with a stop text halt whatever the answer. The halt follows the box, so the operator has
    // read the message by then.
    if (message->stop != nullptr && (number != 2 || answer == Button::No)) {
        ui::messageService().halt(message->stop);
    }
    return number == 2 ? Button::Yes : answer;
}

} // namespace fund::shell
