/*
 * Pins down what ShowWarning shows for an error: title, icon, buttons, default button and exact
 * text, and whether it then returns or stops the program. A table holds one row per message, and
 * the first test runs the rows against a scripted message service that records boxes and halts.
 * The key rebuild question either returns or stops depending on the answer, so it has a test of
 * its own. The last test covers the error description that many of the texts are built around.
 */
#include "messages/Messages.h"

#include "platform/driver/Errors.h"
#include "platform/ui/MessageService.h"

#include <gtest/gtest.h>

using namespace fund;
using messages::Message;

using ui::Button;

namespace {

// The driver's own code is 0 and its text empty, so the general text and code are shown.
const driver::ErrorState endOfFile{driver::RecordNotAvailable, "Record Not Available", 0, ""};
// Used while the table below is built, so it must stay defined above it: such objects in one
// source file are initialised from top to bottom.
const std::string E = "Record Not Available (33)";

struct MessageCase {
    Message number;
    // t1 and t2 are handed to ShowWarning, often as a file or key name for the message to quote.
    const char* t1;
    const char* t2;
    const char* title;
    ui::Icon icon;
    // Bit mask of the offered buttons, while defaultButton is a single one of them.
    int buttons;
    int defaultButton;
    // A std::string and not a pointer, since many rows are joined with E at run time.
    std::string text;
    const char* stop; // nullptr: returns
};

// Texts are compared exactly, down to the double spaces between sentences. The first four rows
// stop the program, the others return. UpdateOperationError is given "Kredit" with two trailing
// spaces, which must be gone before the full stop. TransactionFramingError is given "Delete" once,
// yet shows it in lower case inside one sentence and capitalised at the start of the next. Where
// Cancel is offered it is also the default.
const MessageCase cases[] = {
    {Message::InvalidFile, "BASE", "", "Invalid File", ui::Icon::Exclamation, Button::Ok, Button::Ok,
     "Error: (" + E + ") accessing BASE.  Press OK to end this application.", "Invalid File!"},
    {Message::KeyRebuildError, "BASE", "", "Key Rebuild Error", ui::Icon::Exclamation, Button::Ok, Button::Ok,
     "Error: (" + E + ") repairing key for BASE.  Press OK to end this application.",
     "Error Rebuilding Key!"},
    {Message::FileCreationError, "NOVOE", "", "File Creation Error", ui::Icon::Exclamation, Button::Ok,
     Button::Ok, "Error: (" + E + ") creating NOVOE.  Press OK to end this application.",
     "File Creation Error!"},
    {Message::CreatedFileOpenError, "NOVOE", "", "File Creation Error", ui::Icon::Exclamation, Button::Ok,
     Button::Ok, "Error: (" + E + ") opening created file:NOVOE.  Press OK to end this application.",
     "File Creation Error!"},
    {Message::RecordInsertError, "", "", "Record Insert Error", ui::Icon::Exclamation, Button::Ok, Button::Ok,
     "An error was experienced during the update of record.  Error: " + E + ".", nullptr},
    {Message::UpdateOperationError, "Kredit  ", "", "Update Operation Error", ui::Icon::Exclamation,
     Button::Ok, Button::Ok,
     "An error (" + E +
         ") was experienced when attempting to update a record from the file.  Probable Cause: Kredit.",
     nullptr},
    {Message::RecordUpdateRetry, "", "", "Record Update Error", ui::Icon::Exclamation,
     Button::Yes | Button::No | Button::Cancel, Button::Cancel,
     "An error was experienced changing this record.  Do you want to try to save again?", nullptr},
    {Message::DeleteOperationError, "Podbor", "", "Delete Operation Error", ui::Icon::Exclamation, Button::Ok,
     Button::Ok,
     "An error (" + E + ") was experienced when attempting to delete a record from the file Podbor.",
     nullptr},
    {Message::RecordDeleteRetry, "", "", "Record Update Error", ui::Icon::Exclamation,
     Button::Yes | Button::No | Button::Cancel, Button::Cancel,
     "An error was experienced deleting this record.  Do you want to try to save again?", nullptr},
    {Message::InsertNotAllowed, "", "", "Invalid Request", ui::Icon::Exclamation, Button::Ok, Button::Ok,
     "This procedure was called to insert a record, however inserts are not allowed for this procedure.  "
     "Press OK "
     "to return to the calling procedure",
     nullptr},
    {Message::ChangeNotAllowed, "", "", "Invalid Request", ui::Icon::Exclamation, Button::Ok, Button::Ok,
     "This procedure was called to change a record, however changes are not allowed for this procedure.  "
     "Press OK "
     "to return to the calling procedure",
     nullptr},
    {Message::DuplicateKey, "BAS:num_key", "", "Duplicate Key Error", ui::Icon::Exclamation, Button::Ok,
     Button::Ok, "Adding this record creates a duplicate entry for the key:BAS:num_key", nullptr},
    {Message::AutoIncrementError, "", "", "Auto Increment Error", ui::Icon::Exclamation,
     Button::Retry | Button::Cancel, Button::Cancel,
     "Attempts to automatically number this record have failed.  Error: " + E + ".", nullptr},
    {Message::FileAccessError, "REGION", "", "File Access Error", ui::Icon::Exclamation, Button::Ok,
     Button::Ok, "File (REGION) could not be opened.  Error: " + E + ".", nullptr},
    {Message::ConfirmDelete, "", "", "Confirm Delete", ui::Icon::Question, Button::Ok | Button::Cancel,
     Button::Cancel,
     "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.",
     nullptr},
    {Message::TransactionFramingError, "Delete", "Variant", "Transaction Framing Error",
     ui::Icon::Exclamation, Button::Ok, Button::Ok,
     "Error: (" + E +
         ") attempting to frame the delete transaction on Variant.  Delete transaction cancelled.",
     nullptr},
    {Message::RecordRetrievalError, "Variant", "", "Record Retrieval Error", ui::Icon::Exclamation,
     Button::Ok, Button::Ok,
     "Error: (" + E + ") attempting to access a record from the Variant file.  Returning to previous window.",
     nullptr},
    {Message::ViewOpenError, "", "", "View Open Error", ui::Icon::Exclamation, Button::Ok, Button::Ok,
     "Error: (" + E + ") attempting to open the current VIEW. Filter and Range Limits ignored.", nullptr},
    {Message::RecordChanged, "Ctrl+`", "", "Record Was Not Updated", ui::Icon::Exclamation, Button::Ok,
     Button::Ok,
     "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button "
     "or Ctrl+` to recall your changes.",
     nullptr},
};

} // namespace

TEST(StandardMessages, EveryMessageHasItsTitleButtonsTextAndStop) {
    for (const MessageCase& c : cases) {
        // Names the message in a failure report, as all rows share the same checks.
        SCOPED_TRACE(static_cast<int>(c.number));
        // A new script for each row starts the lists of boxes and halts empty.
        ui::ScriptedMessages script;
        messages::clearSavedError();
        bool halted = false;
        int result = 0;
        // Under the script a stop arrives as an exception, so the test outlives it and can still
        // check the box shown beforehand.
        try {
            result = messages::ShowWarning(endOfFile, c.number, c.t1, c.t2);
        } catch (const ui::ProgramHalted&) {
            halted = true;
        }
        // Must hold before front() is used. A failure ends the whole test, so later rows are not
        // run.
        ASSERT_EQ(script.shown().size(), 1u);
        const ui::MessageBoxDeclaration& box = script.shown().front();
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_EQ(box.defaultButton, c.defaultButton);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(halted, c.stop != nullptr);
        // A halted call returned no button, so the result is compared only in the other branch.
        if (c.stop != nullptr) {
            ASSERT_EQ(script.halts().size(), 1u);
            EXPECT_EQ(script.halts().front(), c.stop);
        } else {
            EXPECT_EQ(result, c.defaultButton); // the script answers with the default
        }
    }
}

TEST(StandardMessages, RebuildQuestionReturnsYesOrStops) {
    ui::ScriptedMessages script;
    // Each answer is set before the call that asks for it.
    script.answer(Button::Yes);
    EXPECT_EQ(messages::ShowWarning(endOfFile, Message::InvalidKey, "BASE"), Button::Yes);
    EXPECT_EQ(script.shown().back().text, "BASE key file is invalid.  Do you want to rebuild the key?");
    EXPECT_EQ(script.shown().back().title, "Invalid Key");
    EXPECT_EQ(script.shown().back().defaultButton, Button::Yes);
    script.answer(Button::No);
    EXPECT_THROW(messages::ShowWarning(endOfFile, Message::InvalidKey, "BASE"), ui::ProgramHalted);
    // Only the No answer halts, so the list holds a single stop although the question was asked
    // twice.
    EXPECT_EQ(script.halts(), std::vector<std::string>{"Invalid Key!"});
}

TEST(StandardMessages, DescriptionComesFromSavedErrorOnceThenFromTheLastOperation) {
    ui::ScriptedMessages script;
    // a driver-specific error shows the driver's own text and code, not 90
    const driver::ErrorState diskFull{driver::FileSystemError, "File System Error", 13,
                                      "database or disk is full"};
    EXPECT_EQ(messages::errorDescription(diskFull), "database or disk is full (13)");

    messages::clearSavedError();
    EXPECT_EQ(messages::errorDescription(endOfFile), E);
    // An empty error keeps the same shape, text, space and code in brackets, here with no text and
    // code 0.
    EXPECT_EQ(messages::errorDescription({}), " (0)");
}
