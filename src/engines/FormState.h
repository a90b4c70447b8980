#pragma once

// The state one open record form keeps.

#include "engines/RecordCopy.h"

namespace fund::engines {

struct FormState {
    int request = 0;
    int receivedRequest = 0;
    int response = 2;
    RecordCopy SavedRecord; // the record buffer as it stood when the form opened
    bool firstRefreshDone = false;
    bool forceRefresh = false;
    bool fileOpened = false;
    bool windowOpened = false;
};

} // namespace fund::engines
