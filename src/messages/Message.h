#pragma once

// The numbers of the standard messages. The number is what the message table and the
// operators' reports know a message by; the code says which one it means by name.

namespace fund::messages {

enum class Message : int {
    InvalidFile = 1,              // the program stops
    InvalidKey = 2,               // rebuild the key? the program stops on No
    KeyRebuildError = 3,          // the program stops
    FileCreationError = 4,        // creating a file; the program stops
    CreatedFileOpenError = 5,     // opening the file just created; the program stops
    RecordInsertError = 14,       // adding a record failed
    UpdateOperationError = 15,    // rewriting a record failed
    RecordUpdateRetry = 16,       // changing failed: save again?
    DeleteOperationError = 17,    // deleting a record failed
    RecordDeleteRetry = 18,       // deleting failed: try again?
    InsertNotAllowed = 19,        // a form was called to insert where it may not
    ChangeNotAllowed = 20,        // a form was called to change where it may not
    DuplicateKey = 24,            // adding creates a duplicate entry for a key
    AutoIncrementError = 25,      // numbering a record failed: retry?
    FileAccessError = 30,         // a file could not be opened
    ConfirmDelete = 32,           // delete the highlighted record?
    TransactionFramingError = 34, // a transaction could not be begun
    RecordRetrievalError = 35,    // a record could not be read
    ViewOpenError = 36,           // the list's filter and range could not be applied
    RecordChanged = 38,           // another station changed the record
    RecordDeleted = 39,           // another station deleted the record
    RecordDeletedStoreAnew = 40,  // another station deleted it: store the entries as new?
};

} // namespace fund::messages
