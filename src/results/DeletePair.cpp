/*
 * Deletes the current pair and clears its clients' flags as one transaction, undoing both and
 * making the pair current again if any step fails.
 */
#include "results/DeletePair.h"

#include "messages/Messages.h"
#include "store/Guarded.h"
#include "store/OpenFiles.h"
#include "store/PairDeletion.h"
#include "store/ThreadState.h"

#include <array>
#include <optional>
#include <string>

namespace fund::results {

using messages::Message;

using store::FileId;

int DeletePair(store::ThreadState& state) {
    store::FileUse clients(state, FileId::Base); // the clients whose flags it clears
    driver::File& pairs = state.file(FileId::Podbor);
    // Taken before anything is changed, because the deletion starts from this position and the
    // reget after a failure needs it too.
    const std::string position = pairs.position(store::Podbor::N_KEY);
    const std::array<driver::File*, 2> files{&state.file(FileId::Base), &pairs};
    state.connection().beginTransaction(files, store::GuardedTransactionSeconds);
    if (!state.error().ok()) {
        messages::SaveErrorState(state.connection());
        messages::ShowWarning(state.error(), Message::TransactionFramingError, "Delete", "Podbor");
        return 1;
    }
    std::optional<store::PairDeletionFailure> failure = store::DeletePairAt(state, position);
    if (!failure) {
        state.connection().commit();
        if (state.error().ok()) {
            return 0;
        }
        // A failed commit is reported as a failed deletion in Podbor and shares the rollback and
        // reget below with a failure inside DeletePairAt().
        failure = store::PairDeletionFailure{Message::DeleteOperationError, "Podbor"};
    }
    messages::SaveErrorState(state.connection()); // rolls back the pair and the flags together
    pairs.reget(position);                        // the pair is current again for a retry
    messages::ShowWarning(state.error(), failure->message, failure->file);
    return 1;
}

} // namespace fund::results
