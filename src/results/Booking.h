#pragma once

// Booking a new apartment for a client and giving it back. Each is one transaction over
// Novoe, Base and Variant that reads what it changes inside the transaction, so two
// windows or workstations booking the last apartment at the same moment cannot both get
// it, and a booking that cannot be made changes nothing. Works on the caller's per-thread
// state with the three files open.

namespace fund::store {
class ThreadState;
}

namespace fund::results {

struct ClientChoice;

enum class BookingResult {
    Done,       // committed; possibly with nothing to book or to give back
    SoldOut,    // no apartment of the client's size is free, or the size is not 1..5; nothing changed
    Failed,     // a message has been shown; nothing changed
    NoBuilding, // the variant's building and floor are not in the buildings file; nothing changed
};

// How long a booking waits for another station's booking to end.
inline constexpr int BookingTransactionSeconds = 5;

// Takes one apartment of the client's room count in one building record of the chosen
// variant's name and floor that still has one free, and marks the client booked (state 2).
// Books nothing, and still succeeds, for a client whose choice or record is not in state 1
// or who has no chosen variant.
BookingResult TakeVariant(store::ThreadState& state, const ClientChoice& choice);

// What giving back does for a booked client whose variant's building and floor are not in
// the buildings file: refuse (NoBuilding, nothing changed), or, once the operator has
// agreed, release the client without an apartment to give back.
enum class MissingBuilding { Refuse, Release };

// Deletes the client's variants; for a booked client also gives the apartment back to one
// building record of the chosen variant's name and floor and returns the client to state 1.
BookingResult ReturnVariants(store::ThreadState& state, const ClientChoice& choice,
                             MissingBuilding missing = MissingBuilding::Refuse);

} // namespace fund::results
