#pragma once

// Deleting a pair frees its two clients for the next matching run: the pair is deleted and
// each client's flag is cleared unless another pair still names the client on that side, so
// the flags keep telling the truth about the pairs that remain. The pair list and the client
// deletion both go through here, inside their own transaction on Base and Podbor.

#include "messages/Message.h"
#include "platform/numbers/Decimal.h"

#include <optional>
#include <string>

namespace fund::store {

class ThreadState;

// A failed step: the message to show and the file it names. The caller rolls back.
struct PairDeletionFailure {
    messages::Message message = messages::Message::DeleteOperationError;
    const char* file = "";
};

// The pair at `position` (of Podbor::N_KEY). Only the clients whose flags change are rewritten;
// a client no longer in the file has nothing to free. Uses the Base and Podbor buffers.
std::optional<PairDeletionFailure> DeletePairAt(ThreadState& state, const std::string& position);

// Every pair that names the client `number` on either side, each as DeletePairAt does.
std::optional<PairDeletionFailure> DeletePairsNaming(ThreadState& state, const numbers::Decimal& number);

} // namespace fund::store
