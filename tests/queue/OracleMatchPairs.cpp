/*
 * Pairs waiting clients with clients who hand over the housing they want, by scanning the whole
 * queue for each. The outer loop picks a client with NOW 0 and IND 0, the inner scan marks each
 * fitting partner and writes a pair for it, and a last scan finds the client again to store
 * whether anything was found. All three share one file position and one BAS buffer, so the client
 * is copied first and the position restored afterwards.
 */
#include "OracleMatchPairs.h"

#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "store/ThreadState.h"

#include <array>

namespace fund::testing {
namespace {

using store::Base;
using store::FileId;
using store::Podbor;

bool sameDistrict(std::string_view a, std::string_view b) {
    return text::trimRight(a) == text::trimRight(b);
}

// The next pair number from `counter` on that Podbor does not hold yet; 0 when none is left.
std::int64_t freeNumber(store::ThreadState& state, std::int64_t& counter) {
    // The counter belongs to the caller and keeps its place between calls. With 1 and 2 taken, a
    // search from 1 returns 3, and the caller then moves the counter to 4.
    for (; counter <= 99999; ++counter) {
        state.POD.clear();
        state.POD.N = counter;
        state.file(FileId::Podbor).get(Podbor::N_KEY);
        if (state.error().code == driver::RecordNotFound) {
            return counter;
        }
    }
    return 0;
}

// Fields ending in 1 come from f, the client who wants the housing, and those ending in 2 from p,
// who hands it over. The pair number is left to the caller.
void fillPair(Podbor& pod, const Base& f, const Base& p) {
    pod.NUM1 = f.NUM;
    pod.NUM2 = p.NUM;
    pod.DATA1 = f.DATA;
    pod.DATA2 = p.DATA;
    pod.NUMK1 = f.NUMK;
    pod.NUMK2 = p.NUMK;
    pod.NOM1 = f.NOM;
    pod.NOM2 = p.NOM;
    pod.PRENOM1 = f.PRENOM;
    pod.PRENOM2 = p.PRENOM;
    pod.PAPA1 = f.PAPA;
    pod.PAPA2 = p.PAPA;
    pod.PLOB1 = f.PLOB;
    pod.PLOB2 = p.PLOB;
    pod.CENAM21 = f.CENAM2;
    pod.CENAM22 = p.CENAM2;
    pod.KOLKOM1 = f.KOLKOM;
    pod.KOLKOM2 = p.KOLKOM;
    pod.ETAG1 = f.ETAG;
    pod.ETAG2 = p.ETAG;
    pod.REGION1 = f.REGION;
    pod.REGION2 = p.REGION;
    pod.SDKOLKOM1 = f.SDKOLKOM;
    pod.SDKOLKOM2 = p.SDKOLKOM;
    pod.SDETAG1 = f.SDETAG;
    pod.SDETAG2 = p.SDETAG;
    pod.SDREGION1 = f.SDREGION;
    pod.SDREGION2 = p.SDREGION;
    pod.SDCENAM21 = f.SDCENAM2;
    pod.SDCENAM22 = p.SDCENAM2;
    pod.SDSUM1 = f.SDSUM;
    pod.SDSUM2 = p.SDSUM;
    pod.SDPLOB1 = f.SDPLOB;
    pod.SDPLOB2 = p.SDPLOB;
}

} // namespace

int OracleMatchPairs(store::ThreadState& state) {
    driver::File& base = state.file(FileId::Base);
    driver::File& pairs = state.file(FileId::Podbor);
    const std::array<driver::File*, 2> files = {&base, &pairs};
    state.connection().beginTransaction(files, 2);
    if (!state.error().ok()) {
        return 1;
    }
    std::int64_t counter = 1;
    store::Byte found = 0;
    bool numbersLeft = true;

    base.setKeyOrder(Base::PODBOR_KEY);
    while (numbersLeft) {
        base.next();
        if (!state.error().ok()) {
            break;
        }
        const Base& c = state.BAS;
        if (c.NOW != 0 || c.IND != 0) {
            continue;
        }
        if (c.KOLKOM == 0 || c.ETAG == 0 || c.REGION.isBlank()) {
            continue; // a client who wants nothing is not served
        }
        const Base first = state.BAS;

        base.setKeyOrder(Base::PODBOR_KEY);
        for (base.next(); state.error().ok(); base.next()) {
            const Base& p = state.BAS;
            // A partner with SDIND set is already in a pair and is passed over, so each one is
            // given away at most once. The scan does not stop at a match, so one client can get
            // several partners.
            if (p.SDIND != 0 || p.SDKOLKOM != first.KOLKOM || p.SDETAG != first.ETAG ||
                !sameDistrict(p.SDREGION.bytes(), first.REGION.bytes())) {
                continue;
            }
            if (p.NUM == first.NUM) {
                continue; // never paired with itself
            }
            const std::int64_t number = freeNumber(state, counter);
            // The partner stays unmarked, the client's IND is still stored below, and the pairs
            // made so far are committed.
            if (number == 0) {
                numbersLeft = false;
                break;
            }
            // BAS still holds the partner here, because the number search touches only POD.
            state.BAS.SDIND = 1;
            base.rewrite();
            state.POD.clear();
            state.POD.N = number;
            ++counter;
            found = 1;
            fillPair(state.POD, first, state.BAS);
            pairs.add();
            if (!state.error().ok()) {
                state.connection().rollback();
                return 1;
            }
        }

        base.setKeyOrder(Base::PODBOR_KEY);
        for (base.next(); state.error().ok(); base.next()) {
            if (state.BAS.NUM == first.NUM) {
                // The break leaves the file on this client, from where the outer loop reads on.
                state.BAS.IND = found;
                base.rewrite();
                break;
            }
        }
        found = 0;
    }
    state.connection().commit();
    return state.error().ok() ? 0 : 1;
}

} // namespace fund::testing
