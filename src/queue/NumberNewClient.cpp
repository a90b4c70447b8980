/*
 * Gives a new client its number and keeps its record in the Base file while the form is open.
 * NumberNewClient adds the cleared record under a fresh number and returns its position;
 * SaveNewClient and RemoveNewClient later find the record by that position to rewrite or erase it.
 * Outcomes are read from state.error(), so each check has to come before another file call.
 */
#include "queue/NumberNewClient.h"

#include "engines/RecordCopy.h"
#include "messages/Messages.h"
#include "platform/driver/Errors.h"
#include "platform/driver/File.h"
#include "platform/ui/MessageService.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace fund::queue {

using messages::Message;

namespace {

constexpr int AttemptsPerRound = 3;

enum class Numbered { Added, NotAdded, ReadFailed };

// A number is never given twice: not one a deleted client had, nor one a pair or a variant
// still names (pairs and variants of files made before numbers were counted included).
std::int64_t lowestFreeNumber(store::ThreadState& state) {
    // Starting from 0 makes the result 1 when no pair or variant names a client. With 14 and 9 as
    // the highest in Podbor and 20 in Variant, the result is 21.
    std::int64_t highest = 0;
    for (const auto& [id, label] :
         {std::pair{store::FileId::Podbor, "NUM1"}, std::pair{store::FileId::Podbor, "NUM2"},
          std::pair{store::FileId::Variant, "NUM"}}) {
        store::FileUse use(state, id);
        driver::File& file = state.file(id);
        const std::int64_t value = file.highest(file.declaration().fieldIndex(label));
        if (!state.error().ok()) {
            return -1;
        }
        highest = std::max(highest, value);
    }
    return highest + 1;
}

Numbered tryToAdd(store::ThreadState& state, const engines::RecordCopy& cleared) {
    driver::File& file = state.file(store::FileId::Base);
    const std::int64_t number = NextClientNumber(state);
    if (number < 0) {
        return Numbered::ReadFailed;
    }
    // The copy comes before the number is assigned, since it overwrites the whole buffer. Each
    // attempt thus starts from the same cleared record with a newly fetched number.
    cleared.copyTo(file.buffer());
    if (!state.BAS.NUM.assign(numbers::Decimal(number))) {
        return Numbered::NotAdded; // every number is taken
    }
    // until the form saves it, no other window sees it, and a killed program leaves none
    file.addUnsaved();
    return state.error().ok() ? Numbered::Added : Numbered::NotAdded;
}

} // namespace

std::int64_t NextClientNumber(store::ThreadState& state) {
    const std::int64_t lowest = lowestFreeNumber(state);
    if (lowest < 0) {
        return -1;
    }
    driver::File& file = state.file(store::FileId::Base);
    const std::int64_t number = file.nextNumber(file.declaration().fieldIndex("NUM"), lowest);
    return state.error().ok() ? number : -1;
}

std::string NumberNewClient(store::ThreadState& state) {
    driver::File& file = state.file(store::FileId::Base);
    const engines::RecordCopy cleared = engines::RecordCopy::of(file.declaration(), file.buffer());
    for (;;) {
        // NotAdded leaves only the switch, so the loop tries again; a read failure ends at once
        // without offering Retry.
        for (int attempt = 0; attempt < AttemptsPerRound; ++attempt) {
            switch (tryToAdd(state, cleared)) {
            case Numbered::Added:
                return file.position();
            case Numbered::ReadFailed:
                messages::ShowWarning(state.error(), Message::RecordRetrievalError,
                                      store::fileLabel(store::FileId::Base));
                return {};
            case Numbered::NotAdded:
                break;
            }
        }
        if (messages::ShowWarning(state.error(), Message::AutoIncrementError) != ui::Retry) {
            return {};
        }
    }
}

bool SaveNewClient(store::ThreadState& state, const std::string& position) {
    driver::File& file = state.file(store::FileId::Base);
    // the entered values, onto the record as it stands on disk
    const engines::RecordCopy entered = engines::RecordCopy::of(file.declaration(), file.buffer());
    // Reading the record replaces the buffer, which is why the entered values are copied out
    // first. They go back even when the record is not found, so the form still holds what was
    // typed, and the error of the failed read is what gets reported below.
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
        messages::ShowWarning(state.error(), Message::DuplicateKey, "BAS:num_key");
    } else {
        messages::ShowWarning(state.error(), Message::RecordInsertError);
    }
    return false;
}

void RemoveNewClient(store::ThreadState& state, const std::string& position) {
    driver::File& file = state.file(store::FileId::Base);
    // Nothing is erased unless the record was read again, so a failed read cannot delete whatever
    // record was current before.
    file.reget(position);
    if (state.error().ok()) {
        file.erase();
    }
}

} // namespace fund::queue
