#pragma once

// A small queue on real data files for the run and window tests: a chain of three from a
// new apartment (clients 1 -> 2 -> 3), a ring of two (4, 5), and client 6 whom nothing fits.

namespace fund::store {
class ThreadState;
}

namespace fund::testing {

// `state` must have Base and Novoe open.
// A client in "Центр" queued by `credit` (0: `num` thousands), wanting rooms on `floor`,
// handing over `handedRooms` on floor 1 there (0: nothing).
void addClient(store::ThreadState& state, int num, int now, int rooms, int floor, int handedRooms,
               int credit = 0);
// A building in "Центр" with `free` apartments of `rooms` on `floor`.
void addBuilding(store::ThreadState& state, const char* name, int floor, int rooms, int free);
void addChainQueue(store::ThreadState& state);
// `clients` more clients numbered from 101, over ten districts, rooms 1 to 4 and floors 1
// to 9, nine in ten handing over, one in ten wanting new housing, and 200 buildings with up to
// three apartments free of each room count, in one transaction: a queue whose plan within
// the default limits needs the integer program.
void addSlowQueue(store::ThreadState& state, int clients);
// Client `num` now wants another floor.
void moveWish(store::ThreadState& state, int num);

} // namespace fund::testing
