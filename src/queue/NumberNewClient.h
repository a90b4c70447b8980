#pragma once

// How the two client forms add a new client: the record is numbered and added before the
// form's window opens, rewritten with the entered values on save, and taken away again
// when the form ends without saving.

#include <cstdint>
#include <string>

namespace fund::store {
class ThreadState;
}

namespace fund::queue {

// Gives the cleared client in the Base buffer a number no client, pair or variant has had
// (1 in an empty directory) and adds it unsaved, three attempts at a time while AutoIncrementError
// is answered Retry.
// Returns the position of the added record, or empty when the form is to close: the
// attempts were given up, or reading the highest number failed (RecordRetrievalError).
std::string NumberNewClient(store::ThreadState& state);

// The number a new client gets now, as NumberNewClient gives it; -1 when reading failed. For
// a caller that adds clients itself inside a transaction of its own (the client import), with
// Podbor and Variant open.
std::int64_t NextClientNumber(store::ThreadState& state);

// Rewrites the added record at `position` with the Base buffer. A client number already
// taken shows DuplicateKey for "BAS:num_key", any other failure RecordInsertError; false then.
bool SaveNewClient(store::ThreadState& state, const std::string& position);

// Deletes the added record at `position` again.
void RemoveNewClient(store::ThreadState& state, const std::string& position);

} // namespace fund::queue
