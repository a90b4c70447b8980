#pragma once

// The guarded rewrite and delete through which the record forms save: each runs in a
// transaction, keeps the cause of a failure for the standard message and handles a record
// that another station changed. Results: 0 done, 1 failed (a message has been shown,
// nothing changed), 2 (rewrite only) changed by another station: the buffer now holds
// that station's version, 3 (DeletedElsewhere) another station deleted the record: for a
// rewrite nothing is shown yet (the form offers to store the entries anew), for a delete
// RecordDeleted has been shown; 4 (DeleteRefused, a delete of a booked client) the user has
// been told why, nothing changed.

#include "store/FileId.h"

#include <string>

namespace fund::store {

class ThreadState;

// How long a guarded routine waits for the files to be free.
inline constexpr int GuardedTransactionSeconds = 2;
inline constexpr int DeletedElsewhere = 3;
inline constexpr int DeleteRefused = 4;

// For Variant, Region, Novoe, Kredit and Base.
int GuardedRewrite(ThreadState& state, FileId file);
// For every file; deleting a client deletes its variants and the pairs that name it (freeing
// the partners as deleting those pairs does) in the same transaction; a booked client is not
// deleted.
int GuardedDelete(ThreadState& state, FileId file);
// Deletes every variant of the client in the Base buffer (inside GuardedDelete(Base)).
int DeleteClientVariants(ThreadState& state);

// Tells the operator that what the client in the Base buffer asked for (`action`, "Удалить
// клиента") waits until its booked apartment is given back; `nothing` ends the message.
void TellBooked(ThreadState& state, const std::string& title, const std::string& action,
                const std::string& nothing);

// The key whose position a guarded routine saves for the file.
int guardKey(FileId file);

} // namespace fund::store
