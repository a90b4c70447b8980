/*
 * Writes and reads the data files behind the booking tests. Each call opens the three files on a
 * thread state of its own and closes them on return, so a test sees what is stored and not what
 * the window under test holds in its buffers. The writing methods fill a record buffer and hand it
 * to one shared add step; the reading ones walk a file or fetch by key, and take a state that is
 * no longer ok as the end of the data.
 */
#include "BookingFixture.h"

#include "platform/driver/File.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <gtest/gtest.h>

namespace fund::testing {
namespace {

using store::FileId;

constexpr FileId dataFiles[] = {FileId::Base, FileId::Novoe, FileId::Variant};

// ASSERT_TRUE returns only from the function it stands in and needs that function to be void. A
// failed add marks the test as failed but does not stop the caller, so the methods below call this
// last.
void add(store::ThreadState& state, FileId file) {
    state.file(file).add();
    ASSERT_TRUE(state.error().ok()) << state.error().text;
}

} // namespace

BookingData::BookingData(std::filesystem::path directory) : m_directory(std::move(directory)) {}

// A text that cannot be set ends the method before anything is written. The counts are narrowed to
// one byte, so they have to lie between 0 and 255.
void BookingData::addClient(int num, int rooms, int floor, int now, const std::string& surname) {
    store::ThreadState state(m_directory);
    store::ProcedureFiles files(state, dataFiles);
    state.BAS.NUM = numbers::Decimal(num);
    ASSERT_TRUE(state.BAS.NOM.setUtf8(surname));
    state.BAS.KOLKOM = static_cast<std::uint8_t>(rooms);
    state.BAS.ETAG = static_cast<std::uint8_t>(floor);
    ASSERT_TRUE(state.BAS.REGION.setUtf8("Советский"));
    state.BAS.NOW = static_cast<std::uint8_t>(now);
    add(state, FileId::Base);
}

// Sets the two counters of one room count only. `rooms` must be a count that has such counters,
// because the returned pointers are dereferenced directly. The region is the one addClient uses,
// so client and building agree on it.
void BookingData::addBuilding(const std::string& name, int floor, int rooms, int built, int free) {
    store::ThreadState state(m_directory);
    store::ProcedureFiles files(state, dataFiles);
    ASSERT_TRUE(state.NOV.NASVANIE.setUtf8(name));
    ASSERT_TRUE(state.NOV.REGION.setUtf8("Советский"));
    state.NOV.ETAG = static_cast<std::uint8_t>(floor);
    *state.NOV.built(rooms) = static_cast<std::uint8_t>(built);
    *state.NOV.remaining(rooms) = static_cast<std::uint8_t>(free);
    add(state, FileId::Novoe);
}

void BookingData::addVariant(int num, const std::string& building, int price, const std::string& address) {
    store::ThreadState state(m_directory);
    store::ProcedureFiles files(state, dataFiles);
    state.VAR.NUM = numbers::Decimal(num);
    ASSERT_TRUE(state.VAR.NASVANIE.setUtf8(building));
    ASSERT_TRUE(state.VAR.ADRES.setUtf8(address));
    state.VAR.CENAM2 = numbers::Decimal(price);
    add(state, FileId::Variant);
}

std::vector<int> BookingData::freeCounts(const std::string& name, int rooms) const {
    store::ThreadState state(m_directory);
    store::ProcedureFiles files(state, dataFiles);
    std::vector<int> counts;
    driver::File& novoe = state.file(FileId::Novoe);
    // The order is chosen before the first next(), which then loads the first record. Floors are
    // not compared, so records of the same name on different floors are all in the result.
    novoe.setPhysicalOrder();
    for (novoe.next(); state.error().ok(); novoe.next()) {
        if (state.NOV.NASVANIE.utf8() == name) {
            counts.push_back(*state.NOV.remaining(rooms));
        }
    }
    return counts;
}

// The number is put into the record first, since the key lookup takes its value from there. A
// client that cannot be read gives -1, which no stored state can equal because the field is an
// unsigned byte.
int BookingData::clientState(int num) const {
    store::ThreadState state(m_directory);
    store::ProcedureFiles files(state, dataFiles);
    state.BAS.NUM = numbers::Decimal(num);
    state.file(FileId::Base).get(store::Base::NUM_KEY);
    return state.error().ok() ? state.BAS.NOW : -1;
}

bool BookingData::clientExists(int num) const {
    return clientState(num) >= 0;
}

std::int64_t BookingData::clientRows() const {
    store::ThreadState state(m_directory);
    store::ProcedureFiles files(state, dataFiles);
    return state.file(FileId::Base).records();
}

std::vector<std::string> BookingData::variantsOf(int num, bool withAddress) const {
    store::ThreadState state(m_directory);
    store::ProcedureFiles files(state, dataFiles);
    std::vector<std::string> rows;
    driver::File& variants = state.file(FileId::Variant);
    variants.setKeyOrder(store::Variant::NUM_KEY);
    // Walks the whole file and picks out the client's rows instead of stopping after them, so the
    // result keeps the key order and is empty for a client without variants.
    for (variants.next(); state.error().ok(); variants.next()) {
        if (state.VAR.NUM.value() == numbers::Decimal(num)) {
            rows.push_back(withAddress ? state.VAR.NASVANIE.utf8() + " / " + state.VAR.ADRES.utf8()
                                       : state.VAR.NASVANIE.utf8());
        }
    }
    return rows;
}

// A copy taken at this moment. Later changes to the client do not reach it, which lets a test hand
// over a choice that is out of date.
results::ClientChoice BookingData::choice(int num, const std::string& building) const {
    store::ThreadState state(m_directory);
    store::ProcedureFiles files(state, dataFiles);
    state.BAS.NUM = numbers::Decimal(num);
    state.file(FileId::Base).get(store::Base::NUM_KEY);
    results::ClientChoice c;
    c.NUM = state.BAS.NUM.value();
    c.KOLKOM = state.BAS.KOLKOM;
    c.ETAG = state.BAS.ETAG;
    c.NOW = state.BAS.NOW;
    c.NASVANIE.setUtf8(building);
    return c;
}

} // namespace fund::testing
