/*
 * Adds a variant for each client with NOW 1 and each building that fits the wish, using plain
 * nested scans. The loops share one ThreadState with a single record buffer per file, so the
 * client's wish is copied out before the buildings are read. The queue is then read again from its
 * start to restore the place in it. A failed add rolls back the whole run.
 */
#include "OracleMatchNewHousing.h"

#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "store/ThreadState.h"

#include <array>

namespace fund::testing {
namespace {

using store::Base;
using store::FileId;
using store::Variant;

// Whether the client already holds this variant: a scan of its variants by number.
bool holds(store::ThreadState& state, const numbers::DecimalField<5, 0>& client,
           const store::Novoe& building) {
    driver::File& variants = state.file(FileId::Variant);
    state.VAR.clear();
    state.VAR.NUM = client;
    variants.setKeyValue(Variant::NUM_KEY);
    for (variants.next(); state.error().ok() && state.VAR.NUM == client; variants.next()) {
        // All three fields must agree, so the same building at another price counts as a new
        // variant.
        if (state.VAR.NASVANIE == building.NASVANIE && state.VAR.ADRES == building.ADRES &&
            state.VAR.CENAM2 == building.CENAM2) {
            return true;
        }
    }
    return false;
}

} // namespace

int OracleMatchNewHousing(store::ThreadState& state) {
    driver::File& base = state.file(FileId::Base);
    driver::File& buildings = state.file(FileId::Novoe);
    driver::File& variants = state.file(FileId::Variant);
    const std::array<driver::File*, 1> files = {&variants};
    state.connection().beginTransaction(files, 2);
    if (!state.error().ok()) {
        return 1;
    }

    base.setKeyOrder(Base::PODBOR_KEY);
    for (;;) {
        base.next();
        if (!state.error().ok()) {
            break;
        }
        if (state.BAS.NOW != 1) {
            continue;
        }
        // This has to be a copy: the search for the client further down overwrites BAS, and a
        // reference would compare each record with itself.
        const auto number = state.BAS.NUM;
        const int rooms = state.BAS.KOLKOM;
        const store::Byte floor = state.BAS.ETAG;
        const auto district = state.BAS.REGION;

        buildings.setPhysicalOrder();
        for (buildings.next(); state.error().ok(); buildings.next()) {
            const store::Novoe& b = state.NOV;
            // The range check comes first, because remaining() is dereferenced only for 1 to 5
            // rooms; a client with 0 rooms gets no variants.
            if (rooms < 1 || rooms > 5 || *b.remaining(rooms) == 0 || b.ETAG != floor ||
                text::trimRight(b.REGION.bytes()) != text::trimRight(district.bytes())) {
                continue;
            }
            if (holds(state, number, b)) {
                continue; // a second run adds nothing new
            }
            // Filled only after holds(), which uses the same VAR buffer for its scan.
            state.VAR.clear();
            state.VAR.NUM = number;
            state.VAR.NASVANIE = b.NASVANIE;
            state.VAR.ADRES = b.ADRES;
            state.VAR.CENAM2 = b.CENAM2;
            variants.add();
            if (!state.error().ok()) {
                state.connection().rollback();
                return 1;
            }
        }

        // Stops on the client just served, so that the outer next() goes on with the one after it.
        base.setKeyOrder(Base::PODBOR_KEY);
        for (base.next(); state.error().ok(); base.next()) {
            if (state.BAS.NUM == number) {
                break;
            }
        }
    }
    state.connection().commit();
    return state.error().ok() ? 0 : 1;
}

} // namespace fund::testing
