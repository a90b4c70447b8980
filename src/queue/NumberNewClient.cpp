#include "queue/NumberNewClient.h"

#include "engines/RecordCopy.h"
#include "platform/driver/Errors.h"
#include "platform/driver/File.h"
#include "platform/ui/MessageService.h"
#include "shell/Messages.h"
#include "store/ThreadState.h"

namespace fund::queue {
namespace {

constexpr int AttemptsPerRound = 3;

enum class Numbered { Added, NotAdded, ReadFailed };

Numbered tryToAdd(store::ThreadState& state, const engines::RecordCopy& cleared) {
    driver::File& file = state.file(store::FileId::Base);
    file.setKeyOrder(store::Base::NUM_KEY);
    file.previous();
    numbers::Decimal number = 1;
    if (state.error().ok()) {
        number = state.BAS.NUM.value() + numbers::Decimal(1);
    } else if (state.error().code != driver::ErrorCode::RecordNotAvailable) {
        return Numbered::ReadFailed;
    }
    cleared.copyTo(file.buffer());
    if (!state.BAS.NUM.assign(number)) {
        return Numbered::NotAdded; // every number is taken
    }
    file.add();
    return state.error().ok() ? Numbered::Added : Numbered::NotAdded;
}

} // namespace

std::string NumberNewClient(store::ThreadState& state) {
    driver::File& file = state.file(store::FileId::Base);
    const engines::RecordCopy cleared = engines::RecordCopy::of(file.declaration(), file.buffer());
    for (;;) {
        for (int attempt = 0; attempt < AttemptsPerRound; ++attempt) {
            switch (tryToAdd(state, cleared)) {
            case Numbered::Added:
                return file.position();
            case Numbered::ReadFailed:
                shell::ShowWarning(state.error(), 35, store::fileLabel(store::FileId::Base));
                return {};
            case Numbered::NotAdded:
                break;
            }
        }
        if (shell::ShowWarning(state.error(), 25) != ui::Retry) {
            return {};
        }
    }
}

bool SaveNewClient(store::ThreadState& state, const std::string& position) {
    driver::File& file = state.file(store::FileId::Base);
    // the entered values, onto the record as it stands on disk
    const engines::RecordCopy entered = engines::RecordCopy::of(file.declaration(), file.buffer());
    file.reget(position);
    const bool found = state.error().ok();
    entered.copyTo(file.buffer());
    if (found) {
        file.rewrite();
    }
    if (state.error().ok()) {
        return true;
    }
    if (state.error().code == driver::ErrorCode::CreatesDuplicateKey) {
        shell::ShowWarning(state.error(), 24, "BAS:num_key");
    } else {
        shell::ShowWarning(state.error(), 14);
    }
    return false;
}

void RemoveNewClient(store::ThreadState& state, const std::string& position) {
    driver::File& file = state.file(store::FileId::Base);
    file.reget(position);
    if (state.error().ok()) {
        file.erase();
    }
}

} // namespace fund::queue
