#pragma once

// What a record form states about itself; the form engine does the rest.

#include "store/FileId.h"
#include "store/OpenFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace fund::store {
class ThreadState;
}

namespace fund::engines {

struct FormDefinition {
    store::FileId file = store::FileId::Region;
    store::Procedure procedure = store::Procedure::UpdateRegion;
    // Window titles when adding and when changing (UTF-8); empty keeps the window's caption.
    std::string insertTitle;
    std::string changeTitle;
    bool confirmsDelete = false;
    // The question a delete asks first, naming the record in the buffer (UTF-8); "No" is its
    // default. Empty for a form that asks ConfirmDelete or nothing.
    std::function<std::string(store::ThreadState&)> deleteQuestion;
    int dittoKey = 0;             // a KeyCode; 0 for none
    std::vector<int> dittoFields; // fields of the record the ditto key recalls
    // Prepares a new record before the window opens; false ends the form (the two client
    // forms number and add the client here).
    std::function<bool(store::ThreadState&)> prime;
    // Settles every value the form computes from what it shows, right before a save,
    // however the save was started (the OK button, Enter or Ctrl+Enter in a field).
    std::function<void(store::ThreadState&)> settle;
    // For a form that added its record when it opened: saves an insert in place of adding
    // (true when saved; on failure it has told the user), and takes the record away again
    // when the form ends without completing.
    std::function<bool(store::ThreadState&)> saveInsert;
    std::function<void(store::ThreadState&)> removeAdded;
    // The delete in place of the file's GuardedDelete, for a form whose delete changes more
    // than its own record: 0 done, 1 failed (the user has been told, nothing changed).
    std::function<int(store::ThreadState&)> deleteRecord;
};

} // namespace fund::engines
