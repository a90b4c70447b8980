/*
 * Tells whether a client is booked and words the booking for display. The test itself looks only
 * at NOW in a Base buffer. The building comes from a walk over the client's Variant records, which
 * overwrites the caller's VAR buffer, while the fresh check reads through a second ThreadState on
 * the same directory.
 */
#include "queue/BookedClient.h"

#include "platform/driver/File.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <optional>

namespace fund::queue {
namespace {

// The one building the client's variants name; empty when they name none, several or
// cannot be read.
std::string variantBuilding(store::ThreadState& state) {
    store::FileUse variants(state, store::FileId::Variant);
    driver::File& file = state.file(store::FileId::Variant);
    state.VAR.clear();
    state.VAR.NUM = state.BAS.NUM.value();
    file.setKeyValue(store::Variant::NUM_KEY);
    std::optional<std::string> building;
    // The walk ends at the first variant with another client number.
    for (file.next(); state.error().ok() && state.VAR.NUM.value() == state.BAS.NUM.value(); file.next()) {
        const std::string name = state.VAR.NASVANIE.utf8();
        // Several variants may repeat one name; a second, different name leaves the building open,
        // so none is given.
        if (building && *building != name) {
            return {};
        }
        building = name;
    }
    return building.value_or(std::string());
}

} // namespace

bool IsBooked(const store::Base& client) {
    return client.NOW == 2;
}

std::string BookedApartment(store::ThreadState& state) {
    if (!IsBooked(state.BAS)) {
        return {};
    }
    const std::string building = variantBuilding(state);
    const std::string floor = "этаж " + std::to_string(state.BAS.ETAG);
    return building.empty() ? floor : "дом «" + building + "», " + floor;
}

bool IsBookedNow(store::ThreadState& state, const numbers::Decimal& number) {
    store::ThreadState now(state.connection().directory());
    store::FileUse base(now, store::FileId::Base);
    now.BAS.NUM = number;
    now.file(store::FileId::Base).get(store::Base::NUM_KEY);
    // A client that can't be read, such as one deleted meanwhile, counts as not booked.
    return now.error().ok() && IsBooked(now.BAS);
}

} // namespace fund::queue
