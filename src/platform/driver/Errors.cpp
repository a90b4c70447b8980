#include "platform/driver/Errors.h"

namespace fund::driver {

std::string errorText(int code) {
    switch (code) {
    case NoError:
        return {};
    case FileNotFound:
        return "File Not Found";
    case AccessDenied:
        return "Access Denied";
    case FileIsAlreadyLocked:
        return "File Is Already Locked";
    case RecordNotAvailable:
        return "Record Not Available";
    case RecordNotFound:
        return "Record Not Found";
    case FileNotOpen:
        return "File Not Open";
    case CreatesDuplicateKey:
        return "Creates Duplicate Key";
    case KeyFileMustBeRebuilt:
        return "Key File Must Be Rebuilt";
    case InvalidRecordDeclaration:
        return "Invalid Record Declaration";
    case FileAlreadyOpen:
        return "File Already Open";
    case RecordChangedByAnotherStation:
        return "Record Changed By Another Station";
    case FileSystemError:
        return "File System Error";
    default:
        return "Unknown Error " + std::to_string(code);
    }
}

} // namespace fund::driver
