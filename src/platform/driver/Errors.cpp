/*
 * Turns driver error codes into English texts and decides whether a stored error means a damaged
 * file. The listed texts are only marked for translation, so what is returned stays English until
 * a message shows it.
 */
#include "platform/driver/Errors.h"

#include "platform/driver/StructureCheck.h"
#include "platform/text/Tr.h" // marks the texts; messages show them translated

namespace fund::driver {

std::string errorText(int code) {
    switch (code) {
    case NoError:
        // Empty, so a state without an error carries no text.
        return {};
    case FileNotFound:
        return FUND_TRANSLATE_NOOP("Fund", "File Not Found");
    case AccessDenied:
        return FUND_TRANSLATE_NOOP("Fund", "Access Denied");
    case FileIsAlreadyLocked:
        return FUND_TRANSLATE_NOOP("Fund", "File Is Already Locked");
    case RecordNotAvailable:
        return FUND_TRANSLATE_NOOP("Fund", "Record Not Available");
    case RecordNotFound:
        return FUND_TRANSLATE_NOOP("Fund", "Record Not Found");
    case FileNotOpen:
        return FUND_TRANSLATE_NOOP("Fund", "File Not Open");
    case CreatesDuplicateKey:
        return FUND_TRANSLATE_NOOP("Fund", "Creates Duplicate Key");
    case KeyFileMustBeRebuilt:
        return FUND_TRANSLATE_NOOP("Fund", "Key File Must Be Rebuilt");
    case InvalidRecordDeclaration:
        return FUND_TRANSLATE_NOOP("Fund", "Invalid Record Declaration");
    case FileAlreadyOpen:
        return FUND_TRANSLATE_NOOP("Fund", "File Already Open");
    case RecordChangedByAnotherStation:
        return FUND_TRANSLATE_NOOP("Fund", "Record Changed By Another Station");
    case FileSystemError:
        return FUND_TRANSLATE_NOOP("Fund", "File System Error");
    default:
        // Built at run time from the number, so it cannot be marked for translation like the fixed
        // texts.
        return "Unknown Error " + std::to_string(code);
    }
}

// The driver's own code counts only under FileSystemError. Connection's fail() stores 0 there for
// its errors, so a duplicate key or a missing record is not taken for damage.
bool ErrorState::damaged() const {
    return code == FileSystemError && isDamageCode(driverCode);
}

} // namespace fund::driver
