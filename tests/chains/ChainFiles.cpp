/*
 * Builds test queues in real Base and Novoe files through the record buffers of the caller's
 * ThreadState. Each record is filled in the shared buffer, stored with add() and checked at once
 * through the thread's error state, so a failed add ends the setup with an exception. The fixed
 * queue is put together from the single-record helpers, while the large one fills the buffers
 * itself inside one transaction. Whatever the caller had in BAS or NOV is overwritten.
 */
#include "ChainFiles.h"

#include "store/ThreadState.h"

#include <random>
#include <stdexcept>
#include <string>

namespace fund::testing {
namespace {

using store::FileId;

// The error state belongs to the connection, not to one file, so this has to run straight after
// the add it judges.
void added(store::ThreadState& state) {
    if (!state.error().ok()) {
        throw std::runtime_error("cannot add: " + state.error().text);
    }
}

} // namespace

// Queued by credit `credit` (0: `num` thousands), wanting rooms/floor in "Центр", handing over rooms on floor
// 1 there (0 rooms: nothing).
void addClient(store::ThreadState& state, int num, int now, int rooms, int floor, int handedRooms,
               int credit) {
    store::Base& c = state.BAS;
    // The buffer still holds the previous client: without the clear, client 3, who hands over
    // nothing, would keep the SD fields of client 2.
    c.clear();
    c.NUM = num;
    c.KREDIT = credit != 0 ? credit : num * 1000;
    c.NOW = static_cast<std::uint8_t>(now);
    c.KOLKOM = static_cast<std::uint8_t>(rooms);
    c.ETAG = static_cast<std::uint8_t>(floor);
    c.REGION.setUtf8("Центр");
    c.NOM.setUtf8("Клиент" + std::to_string(num));
    if (handedRooms != 0) {
        c.SD = 1;
        c.SDKOLKOM = static_cast<std::uint8_t>(handedRooms);
        c.SDETAG = 1;
        c.SDREGION.setUtf8("Центр");
    }
    state.file(FileId::Base).add();
    added(state);
}

void addBuilding(store::ThreadState& state, const char* name, int floor, int rooms, int free) {
    store::Novoe& b = state.NOV;
    b.clear();
    b.NASVANIE.setUtf8(name);
    b.REGION.setUtf8("Центр");
    b.ETAG = static_cast<std::uint8_t>(floor);
    *b.built(rooms) = static_cast<std::uint8_t>(free);
    *b.remaining(rooms) = static_cast<std::uint8_t>(free);
    state.file(FileId::Novoe).add();
    added(state);
}

void addChainQueue(store::ThreadState& state) {
    // Дом А has nothing free, so the new apartment must come from Дом Б. Client 1 takes it and
    // hands 1 room to client 2, who hands 2 rooms to client 3. Clients 4 and 5 want each other's
    // apartments, and floor 9 exists nowhere for client 6.
    addBuilding(state, "Дом А", 5, 3, 0);
    addBuilding(state, "Дом Б", 5, 3, 1);
    addClient(state, 1, 1, 3, 5, 1);
    addClient(state, 2, 0, 1, 1, 2);
    addClient(state, 3, 0, 2, 1, 0);
    addClient(state, 4, 0, 4, 1, 5);
    addClient(state, 5, 0, 5, 1, 4);
    addClient(state, 6, 0, 3, 9, 0);
}

void addSlowQueue(store::ThreadState& state, int clients) {
    static const char* const districts[] = {"Центральный", "Северный", "Южный",  "Западный", "Восточный",
                                            "Заречный",    "Лесной",   "Новый", "Старый",   "Приморский"};
    // The fixed seed and plain remainders give the same queue on each run; adding, dropping or
    // reordering a draw changes all the records after it.
    std::mt19937 random(7);
    auto below = [&random](unsigned n) { return static_cast<std::uint8_t>(1 + random() % n); };
    auto district = [&random](text::FixedString<20>& field) { field.setUtf8(districts[random() % 10]); };
    driver::File& base = state.file(FileId::Base);
    driver::File& novoe = state.file(FileId::Novoe);
    driver::File* written[] = {&base, &novoe};
    state.connection().beginTransaction(written, 10);
    for (int n = 0; n < clients; ++n) {
        store::Base& c = state.BAS;
        c.clear();
        c.NUM = 101 + n;
        c.KREDIT = (101 + n) * 1000;
        c.NOW = random() % 10 == 0 ? 1 : 0;
        c.KOLKOM = below(4);
        c.ETAG = below(9);
        district(c.REGION);
        if (random() % 10 != 0) {
            c.SD = 1;
            c.SDKOLKOM = below(4);
            c.SDETAG = below(9);
            district(c.SDREGION);
        }
        base.add();
        added(state);
    }
    for (int n = 0; n < 200; ++n) {
        store::Novoe& b = state.NOV;
        b.clear();
        b.NASVANIE.setUtf8("Дом " + std::to_string(n + 1));
        district(b.REGION);
        b.ETAG = below(9);
        for (int rooms = 1; rooms <= 4; ++rooms) {
            *b.built(rooms) = static_cast<std::uint8_t>(random() % 4);
            *b.remaining(rooms) = *b.built(rooms);
        }
        novoe.add();
        added(state);
    }
    state.connection().commit();
    added(state);
}

void moveWish(store::ThreadState& state, int num) {
    state.BAS.clear();
    state.BAS.NUM = num;
    // Loads the whole record, because rewrite() stores the whole buffer. For client 2 the wished
    // floor goes from 1 to 2, which the apartment of client 1 no longer fits.
    state.file(FileId::Base).get(store::Base::NUM_KEY);
    state.BAS.ETAG = static_cast<std::uint8_t>(state.BAS.ETAG + 1);
    state.file(FileId::Base).rewrite();
    if (!state.error().ok()) {
        throw std::runtime_error("cannot rewrite: " + state.error().text);
    }
}

} // namespace fund::testing
