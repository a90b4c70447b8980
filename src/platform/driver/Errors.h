#pragma once

// Error codes every driver call leaves behind (0 = success), with their texts.

#include <string>

namespace fund::driver {

enum ErrorCode : int {
    NoError = 0,
    FileNotFound = 2,
    AccessDenied = 5,
    FileNotOpen = 37,
    FileIsAlreadyLocked = 32,
    RecordNotAvailable = 33,
    RecordNotFound = 35,
    CreatesDuplicateKey = 40,
    KeyFileMustBeRebuilt = 46,
    InvalidRecordDeclaration = 47,
    FileAlreadyOpen = 52,
    RecordChangedByAnotherStation = 89,
    FileSystemError = 90,
};

// The state after a call: for FileSystemError the driver's (SQLite's) own code and text too.
struct ErrorState {
    int code = NoError;
    std::string text;
    int driverCode = 0;
    std::string driverText;

    bool ok() const { return code == NoError; }
    // SQLite found a page of the file that is not what it should be (the file is damaged).
    bool damaged() const;
};

// "File Not Found", "Record Not Available" ... ("" for 0).
std::string errorText(int code);

} // namespace fund::driver
