/*
 * Reads first and writes last: buildings go into a list with an index by housing key, existing
 * variants into a set of keys, then the clients with NOW 1 are collected, and only after that are
 * Variant records added. Novoe is only read, so an offer takes nothing off the free count: one
 * free apartment is offered to every client it suits. A failed read or add returns through
 * run.fail, and the counts are filled only once commit gives 0.
 */
#include "queue/MatchNewHousing.h"

#include "messages/Message.h"
#include "platform/driver/File.h"
#include "queue/MatchingRun.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fund::queue {

using messages::Message;

namespace {

using store::Base;
using store::FileId;
using store::Novoe;
using store::Variant;

// A copy of what a variant takes from its building, since each further record read replaces the
// NOV buffer.
struct Building {
    text::FixedString<20> name;
    text::FixedString<20> address;
    numbers::DecimalField<5, 0> price;
};

struct Client {
    numbers::DecimalField<5, 0> number;
    std::uint8_t rooms;
    std::uint8_t floor;
    text::FixedString<20> district;
};

// Appends the raw bytes, always eight, so the two numbers at the head of a key can't run into each
// other or into the name.
void appendUnits(std::string& key, std::int64_t units) {
    char bytes[sizeof units];
    std::memcpy(bytes, &units, sizeof units);
    key.append(bytes, sizeof bytes);
}

// What makes two variants the same: client, building name, address and price.
std::string variantKey(std::int64_t client, std::string_view name, std::string_view address,
                       std::int64_t price) {
    std::string key;
    key.reserve(2 * sizeof(std::int64_t) + name.size() + address.size());
    appendUnits(key, client);
    appendUnits(key, price);
    key.append(name);
    key.append(address);
    return key;
}

} // namespace

int MatchNewHousing(store::ThreadState& state) {
    MatchCounts counts;
    return MatchNewHousing(state, counts);
}

int MatchNewHousing(store::ThreadState& state, MatchCounts& counts) {
    counts = {};
    std::size_t count = 0;
    // both are normally open already through the client list
    store::FileUse buildingUse(state, FileId::Novoe);
    store::FileUse variantUse(state, FileId::Variant);
    // Declared after the two FileUse objects, the run is destroyed before them, so it ends while
    // both files are still in use.
    MatchingRun run(state, "MatchNewHousing", {FileId::Variant});
    if (!run.begin()) {
        return 1;
    }

    // buildings with a free apartment, by rooms, floor and district, each list in record order
    driver::File& buildingFile = state.file(FileId::Novoe);
    std::vector<Building> buildings;
    std::unordered_map<std::string, std::vector<std::size_t>> free;
    run.scanQuickly(buildingFile);
    buildingFile.setPhysicalOrder();
    while (run.nextFitting(buildingFile)) {
        const Novoe& b = state.NOV;
        for (int rooms = 1; rooms <= 5; ++rooms) {
            if (*b.remaining(rooms) != 0) {
                // The size before the push_back below is the index this building will get. The
                // third building read, with free apartments of one and two rooms, is entered as
                // index 2 under two keys.
                free[housingKey(static_cast<std::uint8_t>(rooms), b.ETAG, b.REGION.bytes())].push_back(
                    buildings.size());
            }
        }
        buildings.push_back({b.NASVANIE, b.ADRES, b.CENAM2});
    }
    if (run.readFailed()) {
        return run.fail(Message::RecordRetrievalError, FileId::Novoe);
    }

    driver::File& variantFile = state.file(FileId::Variant);
    std::unordered_set<std::string> held;
    run.scanQuickly(variantFile);
    variantFile.setPhysicalOrder();
    while (run.next(variantFile)) {
        const Variant& v = state.VAR;
        held.insert(variantKey(v.NUM.units(), v.NASVANIE.bytes(), v.ADRES.bytes(), v.CENAM2.units()));
    }
    if (run.readFailed()) {
        return run.fail(Message::RecordRetrievalError, FileId::Variant);
    }

    driver::File& base = state.file(FileId::Base);
    std::vector<Client> clients;
    run.scanQuickly(base, {"NUM", "NOW", "KOLKOM", "ETAG", "REGION"});
    // a tenth of the clients want new housing: SQLite reads the file through and sorts those,
    // and hands on every record with a value the read refuses, so that the run counts it
    base.setKeyOrderWhere(Base::PODBOR_KEY, base.declaration().fieldIndex("NOW"), 1);
    while (run.nextFitting(base)) {
        const Base& c = state.BAS;
        // The index above is filled for 1 to 5 rooms only, so a client with 0, a wish left open,
        // could match nothing.
        if (c.NOW == 1 && c.KOLKOM >= 1 && c.KOLKOM <= 5) {
            clients.push_back({c.NUM, c.KOLKOM, c.ETAG, c.REGION});
        }
    }
    if (run.readFailed()) {
        return run.fail(Message::RecordRetrievalError, FileId::Base);
    }

    for (const Client& client : clients) {
        const auto found = free.find(housingKey(client.rooms, client.floor, client.district.bytes()));
        if (found == free.end()) {
            continue;
        }
        for (std::size_t index : found->second) {
            const Building& b = buildings[index];
            // One insert both tests and records the variant, so the set also covers what this run
            // adds: two Novoe records with the same name, address and price give a client one
            // variant, and a second run over unchanged files adds none.
            if (!held.insert(variantKey(client.number.units(), b.name.bytes(), b.address.bytes(),
                                        b.price.units()))
                     .second) {
                continue;
            }
            state.VAR.clear();
            state.VAR.NUM = client.number;
            state.VAR.NASVANIE = b.name;
            state.VAR.ADRES = b.address;
            state.VAR.CENAM2 = b.price;
            variantFile.add();
            if (!state.error().ok()) {
                return run.fail(Message::RecordInsertError, FileId::Variant);
            }
            ++count;
        }
    }
    const int result = run.commit();
    if (result == 0) {
        counts.added = count;
        counts.leftOut = run.leftOut();
    }
    return result;
}

} // namespace fund::queue
