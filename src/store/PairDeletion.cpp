/*
 * Deletes pair records and resets the IND and SDIND flags of the clients they named. DeletePairAt
 * handles one pair: it loads the record, keeps both client numbers, erases it, scans what is left
 * of Podbor and then updates Base through freeClient. DeletePairsNaming repeats search and
 * deletion until no pair names the client. The steps share the POD and BAS buffers and one error
 * state in ThreadState, so the error is read right after each read or write. An empty result means
 * success.
 */
#include "store/PairDeletion.h"

#include "store/ThreadState.h"

namespace fund::store {

using messages::Message;

namespace {

using driver::ErrorCode;

// Who besides the deleted pair still receives as first member, or hands over as second.
struct Remaining {
    // True while some remaining pair has the deleted pair's first client as its NUM1; that
    // client's IND then stays set.
    bool receives = false;
    bool handsOver = false;
};

// Must run after the erase, or the deleted pair would count itself. Stops early once both answers
// are yes. False means a read error, and remaining is then incomplete.
bool scanRemaining(ThreadState& state, const numbers::Decimal& num1, const numbers::Decimal& num2,
                   Remaining& remaining) {
    driver::File& pairs = state.file(FileId::Podbor);
    pairs.setPhysicalOrder();
    for (;;) {
        pairs.next();
        // The end of the file arrives as an error code too, so it is tested before the general
        // error check.
        if (state.error().code == ErrorCode::RecordNotAvailable) {
            return true;
        }
        if (!state.error().ok()) {
            return false;
        }
        remaining.receives = remaining.receives || state.POD.NUM1.value() == num1;
        remaining.handsOver = remaining.handsOver || state.POD.NUM2.value() == num2;
        if (remaining.receives && remaining.handsOver) {
            return true;
        }
    }
}

std::optional<PairDeletionFailure> freeClient(ThreadState& state, const numbers::Decimal& number,
                                              bool clearReceives, bool clearHandsOver) {
    if (!clearReceives && !clearHandsOver) {
        return std::nullopt;
    }
    driver::File& clients = state.file(FileId::Base);
    // Emptied first so that nothing of the previously loaded client stays beside the key value.
    state.BAS.clear();
    state.BAS.NUM = number;
    clients.get(Base::NUM_KEY);
    if (state.error().code == ErrorCode::RecordNotFound) {
        return std::nullopt;
    }
    if (!state.error().ok()) {
        return PairDeletionFailure{Message::RecordRetrievalError, "Base"};
    }
    bool changed = false;
    // A flag that is already 0 causes no write.
    if (clearReceives && state.BAS.IND != 0) {
        state.BAS.IND = 0;
        changed = true;
    }
    if (clearHandsOver && state.BAS.SDIND != 0) {
        state.BAS.SDIND = 0;
        changed = true;
    }
    if (!changed) {
        return std::nullopt;
    }
    // only the two flags: the whole record would rewrite every key of the client file
    static const int flags[] = {Base::declaration().fieldIndex("IND"),
                                Base::declaration().fieldIndex("SDIND")};
    clients.rewriteFields(flags);
    if (!state.error().ok()) {
        return PairDeletionFailure{Message::UpdateOperationError, "Base"};
    }
    return std::nullopt;
}

// The position of the first pair naming the client, or empty when none does.
std::optional<std::string> pairNaming(ThreadState& state, const numbers::Decimal& number,
                                      std::optional<PairDeletionFailure>& failure) {
    driver::File& pairs = state.file(FileId::Podbor);
    pairs.setPhysicalOrder();
    for (;;) {
        pairs.next();
        if (state.error().code == ErrorCode::RecordNotAvailable) {
            return std::nullopt;
        }
        if (!state.error().ok()) {
            failure = PairDeletionFailure{Message::RecordRetrievalError, "Podbor"};
            return std::nullopt;
        }
        if (state.POD.NUM1.value() == number || state.POD.NUM2.value() == number) {
            return pairs.position(Podbor::N_KEY);
        }
    }
}

} // namespace

std::optional<PairDeletionFailure> DeletePairAt(ThreadState& state, const std::string& position) {
    driver::File& pairs = state.file(FileId::Podbor);
    pairs.reget(position);
    if (!state.error().ok()) {
        return PairDeletionFailure{Message::DeleteOperationError, "Podbor"};
    }
    // Copied now because the scan below loads other pairs into POD.
    const numbers::Decimal num1 = state.POD.NUM1.value();
    const numbers::Decimal num2 = state.POD.NUM2.value();
    pairs.erase();
    if (!state.error().ok()) {
        return PairDeletionFailure{Message::DeleteOperationError, "Podbor"};
    }
    Remaining remaining;
    if (!scanRemaining(state, num1, num2, remaining)) {
        return PairDeletionFailure{Message::RecordRetrievalError, "Podbor"};
    }
    // One client on both sides gets both flags decided in a single read and rewrite.
    if (num1 == num2) {
        return freeClient(state, num1, !remaining.receives, !remaining.handsOver);
    }
    // Example: after deleting pair (5, 7) with (5, 9) left, client 5 keeps IND and client 7 loses
    // SDIND.
    if (auto failure = freeClient(state, num1, !remaining.receives, false)) {
        return failure;
    }
    return freeClient(state, num2, false, !remaining.handsOver);
}

std::optional<PairDeletionFailure> DeletePairsNaming(ThreadState& state, const numbers::Decimal& number) {
    // The search starts over each time because DeletePairAt reuses the POD buffer. With pairs (5,
    // 7) and (9, 5), client 5 takes two deletions and a third search that finds nothing.
    for (;;) {
        std::optional<PairDeletionFailure> failure;
        const std::optional<std::string> position = pairNaming(state, number, failure);
        // No position has two meanings here: failure is filled after a read error and empty when
        // no pair is left.
        if (failure || !position) {
            return failure;
        }
        if ((failure = DeletePairAt(state, *position))) {
            return failure;
        }
    }
}

} // namespace fund::store
