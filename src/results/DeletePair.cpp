#include "results/DeletePair.h"

#include "shell/Messages.h"
#include "store/Guarded.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <array>
#include <optional>
#include <string>

namespace fund::results {
namespace {

using driver::ErrorCode;
using store::FileId;

struct Failure {
    int message = 0;
    const char* text1 = "";
    const char* text2 = "";
};

// Who besides the deleted pair still receives as first member, or hands over as second.
struct Remaining {
    bool receives = false;
    bool handsOver = false;
};

bool scanRemaining(store::ThreadState& state, const numbers::Decimal& num1, const numbers::Decimal& num2,
                   Remaining& remaining) {
    driver::File& pairs = state.file(FileId::Podbor);
    pairs.setPhysicalOrder();
    for (;;) {
        pairs.next();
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

// Clears the client's flags as asked; the client is rewritten only when one of them was set.
// A client no longer in the file has nothing to free.
std::optional<Failure> freeClient(store::ThreadState& state, const numbers::Decimal& number,
                                  bool clearReceives, bool clearHandsOver) {
    if (!clearReceives && !clearHandsOver) {
        return std::nullopt;
    }
    driver::File& clients = state.file(FileId::Base);
    state.BAS.clear();
    state.BAS.NUM = number;
    clients.get(store::Base::NUM_KEY);
    if (state.error().code == ErrorCode::RecordNotFound) {
        return std::nullopt;
    }
    if (!state.error().ok()) {
        return Failure{35, "Base"};
    }
    bool changed = false;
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
    static const int flags[] = {store::Base::declaration().fieldIndex("IND"),
                                store::Base::declaration().fieldIndex("SDIND")};
    clients.rewriteFields(flags);
    if (!state.error().ok()) {
        return Failure{15, "Base"};
    }
    return std::nullopt;
}

std::optional<Failure> deleteAndFree(store::ThreadState& state, const std::string& position) {
    driver::File& pairs = state.file(FileId::Podbor);
    pairs.reget(position);
    if (!state.error().ok()) {
        return Failure{17, "Podbor"};
    }
    const numbers::Decimal num1 = state.POD.NUM1.value();
    const numbers::Decimal num2 = state.POD.NUM2.value();
    pairs.erase();
    if (!state.error().ok()) {
        return Failure{17, "Podbor"};
    }
    Remaining remaining;
    if (!scanRemaining(state, num1, num2, remaining)) {
        return Failure{35, "Podbor"};
    }
    if (num1 == num2) {
        return freeClient(state, num1, !remaining.receives, !remaining.handsOver);
    }
    if (auto failure = freeClient(state, num1, !remaining.receives, false)) {
        return failure;
    }
    return freeClient(state, num2, false, !remaining.handsOver);
}

} // namespace

int DeletePair(store::ThreadState& state) {
    store::FileUse clients(state, FileId::Base); // the clients whose flags it clears
    driver::File& pairs = state.file(FileId::Podbor);
    const std::string position = pairs.position(store::Podbor::N_KEY);
    const std::array<driver::File*, 2> files{&state.file(FileId::Base), &pairs};
    state.connection().beginTransaction(files, store::GuardedTransactionSeconds);
    if (!state.error().ok()) {
        shell::SaveErrorState(state.connection());
        shell::ShowWarning(state.error(), 34, "Delete", "Podbor");
        return 1;
    }
    std::optional<Failure> failure = deleteAndFree(state, position);
    if (!failure) {
        state.connection().commit();
        if (state.error().ok()) {
            return 0;
        }
        failure = Failure{17, "Podbor"};
    }
    shell::SaveErrorState(state.connection()); // rolls back the pair and the flags together
    pairs.reget(position);                     // the pair is current again for a retry
    shell::ShowWarning(state.error(), failure->message, failure->text1, failure->text2);
    return 1;
}

} // namespace fund::results
