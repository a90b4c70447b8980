#pragma once

// The question both client forms ask before a client is deleted: it names the client and
// says what goes with it, since one answer takes all of that away.

#include <string>

namespace fund::store {
class ThreadState;
}

namespace fund::queue {

// Names the client in the Base buffer (UTF-8).
std::string ClientDeleteQuestion(store::ThreadState& state);

} // namespace fund::queue
