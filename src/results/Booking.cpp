#include "results/Booking.h"

#include "messages/Messages.h"
#include "platform/driver/Errors.h"
#include "platform/driver/File.h"
#include "results/ClientChoice.h"
#include "store/ThreadState.h"

#include <array>
#include <functional>
#include <string_view>

namespace fund::results {

using messages::Message;

namespace {

using driver::ErrorCode;
using store::FileId;

// The highest count that may still be stored: one more would wrap a byte round to 0.
constexpr std::uint8_t MostApartments = 255; // a byte count

// On failure the warning has already been shown, so the caller only returns Failed.
bool begin(store::ThreadState& state) {
    const std::array<driver::File*, 3> files = {&state.file(FileId::Novoe), &state.file(FileId::Base),
                                                &state.file(FileId::Variant)};
    state.connection().beginTransaction(files, BookingTransactionSeconds);
    if (state.error().ok()) {
        return true;
    }
    messages::SaveErrorState(state.connection());
    messages::ShowWarning(state.error(), Message::TransactionFramingError, "Update",
                          store::fileLabel(FileId::Novoe));
    return false;
}

// Keeps the failing call's error for the message, which SaveErrorState also rolls back.
BookingResult failed(store::ThreadState& state, Message message, FileId file) {
    messages::SaveErrorState(state.connection());
    messages::ShowWarning(state.error(), message, store::fileLabel(file));
    return BookingResult::Failed;
}

// A refused commit is a failure of the whole operation; its message names the building file,
// whichever file was changed.
BookingResult commit(store::ThreadState& state) {
    state.connection().commit();
    return state.error().ok() ? BookingResult::Done
                              : failed(state, Message::UpdateOperationError, FileId::Novoe);
}

// No is an ordinary outcome that each caller decides on; ReadFailed ends the operation through
// failed().
enum class Found { Yes, No, ReadFailed };

// The client as the file holds it now, in the Base buffer.
Found readClient(store::ThreadState& state, const ClientChoice& choice) {
    state.BAS.clear();
    state.BAS.NUM = choice.NUM.value();
    state.file(FileId::Base).get(store::Base::NUM_KEY);
    if (state.error().ok()) {
        return Found::Yes;
    }
    // A keyed get reports a missing record as RecordNotFound, while the sequential reads below end
    // with RecordNotAvailable.
    return state.error().code == ErrorCode::RecordNotFound ? Found::No : Found::ReadFailed;
}

// Makes current the first building record, in physical order, of the chosen variant's name
// (all 20 characters) and floor that `fits`.
Found findBuilding(store::ThreadState& state, const ClientChoice& choice,
                   const std::function<bool(store::Novoe&)>& fits) {
    driver::File& novoe = state.file(FileId::Novoe);
    // Each call starts again from the first record, so a second search with another `fits` does
    // not depend on where the first one stopped.
    novoe.setPhysicalOrder();
    for (novoe.next(); state.error().ok(); novoe.next()) {
        if (state.NOV.NASVANIE == choice.NASVANIE && state.NOV.ETAG == choice.ETAG && fits(state.NOV)) {
            return Found::Yes;
        }
    }
    return state.error().code == ErrorCode::RecordNotAvailable ? Found::No : Found::ReadFailed;
}

// Takes one free apartment of the client's room count from the first building record of the
// chosen variant's name and floor that has one, as one step no other station comes between:
// two stations booking the last apartment never both get it. Yes also when writing it failed
// (the error is set).
Found takeApartment(store::ThreadState& state, const ClientChoice& choice) {
    state.NOV.NASVANIE = choice.NASVANIE;
    state.NOV.ETAG = choice.ETAG;
    const int free = store::Novoe::KO1_FIELD + choice.KOLKOM - 1;
    constexpr int match[] = {store::Novoe::NASVANIE_FIELD, store::Novoe::ETAG_FIELD};
    if (state.file(FileId::Novoe).takeOne(free, match)) {
        return Found::Yes;
    }
    return state.error().code == ErrorCode::RecordNotAvailable ? Found::No : Found::ReadFailed;
}

// remaining() and built() are dereferenced without a test, so a room count must pass here before
// it reaches them.
bool validRooms(int rooms) {
    return rooms >= 1 && rooms <= 5;
}

// Deletes every variant of the chosen client.
bool deleteVariants(store::ThreadState& state, const ClientChoice& choice, Message& message) {
    driver::File& variants = state.file(FileId::Variant);
    state.VAR.clear();
    state.VAR.NUM = choice.NUM.value();
    // Starts at the client's first variant in number order; the loop ends at the end of the file
    // or at the first record of another number. A client without variants therefore succeeds with
    // nothing deleted.
    variants.setKeyValue(store::Variant::NUM_KEY);
    for (;;) {
        variants.next();
        if (state.error().code == ErrorCode::RecordNotAvailable) {
            return true;
        }
        if (!state.error().ok()) {
            message = Message::RecordRetrievalError;
            return false;
        }
        if (!(state.VAR.NUM == choice.NUM)) {
            return true;
        }
        variants.erase();
        if (!state.error().ok()) {
            message = Message::DeleteOperationError;
            return false;
        }
    }
}

} // namespace

BookingResult TakeVariant(store::ThreadState& state, const ClientChoice& choice) {
    if (choice.NOW != 1 || choice.NASVANIE.isBlank()) {
        return BookingResult::Done; // nothing to book: the contract is printed again
    }
    if (!begin(state)) {
        return BookingResult::Failed;
    }
    switch (readClient(state, choice)) {
    case Found::ReadFailed:
        return failed(state, Message::RecordRetrievalError, FileId::Base);
    case Found::No:
        return commit(state); // deleted meanwhile
    case Found::Yes:
        break;
    }
    if (state.BAS.NOW != 1) {
        return commit(state); // booked meanwhile by another window
    }
    if (!validRooms(choice.KOLKOM)) {
        state.connection().rollback();
        return BookingResult::SoldOut;
    }
    switch (findBuilding(state, choice, [](store::Novoe&) { return true; })) {
    case Found::ReadFailed:
        return failed(state, Message::RecordRetrievalError, FileId::Novoe);
    case Found::No:
        state.connection().rollback();
        return BookingResult::NoBuilding; // not sold out: not known at all
    case Found::Yes:
        break;
    }
    switch (takeApartment(state, choice)) {
    case Found::ReadFailed:
        return failed(state, Message::RecordRetrievalError, FileId::Novoe);
    case Found::No:
        state.connection().rollback();
        return BookingResult::SoldOut;
    case Found::Yes:
        break;
    }
    if (!state.error().ok()) {
        return failed(state, Message::UpdateOperationError, FileId::Novoe);
    }
    state.BAS.NOW = 2;
    state.file(FileId::Base).rewrite();
    if (!state.error().ok()) {
        return failed(state, Message::UpdateOperationError, FileId::Base);
    }
    return commit(state);
}

BookingResult ReturnVariants(store::ThreadState& state, const ClientChoice& choice, MissingBuilding missing) {
    if (!begin(state)) {
        return BookingResult::Failed;
    }
    const Found client = readClient(state, choice);
    if (client == Found::ReadFailed) {
        return failed(state, Message::RecordRetrievalError, FileId::Base);
    }
    // the file, not the captured state, tells whether an apartment is still booked
    const bool booked = client == Found::Yes && state.BAS.NOW == 2;
    if (booked) {
        if (!validRooms(choice.KOLKOM)) {
            state.connection().rollback();
            return BookingResult::SoldOut;
        }
        const int rooms = choice.KOLKOM;
        // back where one was taken; a building whose counts were edited since takes it anyway
        Found building = findBuilding(
            state, choice, [rooms](store::Novoe& b) { return *b.remaining(rooms) < *b.built(rooms); });
        if (building == Found::No) {
            building = findBuilding(
                state, choice, [rooms](store::Novoe& b) { return *b.remaining(rooms) < MostApartments; });
        }
        if (building == Found::ReadFailed) {
            return failed(state, Message::RecordRetrievalError, FileId::Novoe);
        }
        if (building == Found::No && missing == MissingBuilding::Refuse) {
            state.connection().rollback();
            return BookingResult::NoBuilding;
        }
        if (building == Found::Yes) {
            ++*state.NOV.remaining(rooms);
            state.file(FileId::Novoe).rewrite();
            if (!state.error().ok()) {
                return failed(state, Message::UpdateOperationError, FileId::Novoe);
            }
        }
    }
    Message message = Message::DeleteOperationError;
    if (!deleteVariants(state, choice, message)) {
        return failed(state, message, FileId::Variant);
    }
    if (booked) {
        state.BAS.NOW = 1; // the client read above is still current in Base
        state.file(FileId::Base).rewrite();
        if (!state.error().ok()) {
            return failed(state, Message::UpdateOperationError, FileId::Base);
        }
    }
    return commit(state);
}

} // namespace fund::results
