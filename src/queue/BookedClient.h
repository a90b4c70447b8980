#pragma once

// A booked client (state 2) has an apartment taken off a building's free count: of its room
// count, on its floor, in the building of its variant. Until "Удалить все варианты клиента"
// gives it back, the client form shows the booking and keeps the state, number, rooms and
// floor it rests on as they are.

#include "platform/numbers/Decimal.h"

#include <string>

namespace fund::store {
class ThreadState;
struct Base;
} // namespace fund::store

namespace fund::queue {

bool IsBooked(const store::Base& client);

// The booking of the client in the Base buffer as the form shows it: empty unless booked;
// the building is named where the client's variants all name the same one.
std::string BookedApartment(store::ThreadState& state);

// Whether the client numbered `number` is booked as the files hold it now (another station
// may have booked it since the caller read it). Read through a state of its own, so the
// caller's buffers and positions stay as they are.
bool IsBookedNow(store::ThreadState& state, const numbers::Decimal& number);

} // namespace fund::queue
