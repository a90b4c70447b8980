/*
 * Generates contents for the Base, Podbor, Novoe and Variant files, stores them through a
 * ThreadState and reads them back for comparison. small() and large() draw everything from the
 * caller's random engine; write() puts the four lists into the files in one transaction, and
 * read() collects them again. Records travel through the state's own buffers (BAS, POD, NOV, VAR),
 * so writing and reading both overwrite what a caller had there. Errors from the driver become
 * exceptions, apart from the one that marks the end of a file. When two contents differ,
 * firstDifference() turns the first mismatch into text for a test message.
 */
#include "MatchingData.h"

#include "platform/driver/Connection.h"
#include "platform/driver/File.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace fund::testing {
namespace {

using store::Base;
using store::Byte;
using store::FileId;
using store::Novoe;
using store::Podbor;
using store::Variant;

// Every position is equally likely, so a value listed twice comes up twice as often: "Центр" fills
// two of the six places in smallDistricts and is drawn a third of the time. The array must not be
// empty, as N - 1 would wrap around.
template <class T, std::size_t N> const T& pick(std::mt19937& random, const std::array<T, N>& values) {
    return values[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Both ends are included, and low must not exceed high.
int between(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool chance(std::mt19937& random, double p) {
    return std::bernoulli_distribution(p)(random);
}

// Throws when the field refuses the text, so that a generator constant that is too long shows up
// at once and not as odd test data.
template <std::size_t N> void setText(text::FixedString<N>& field, const char* utf8) {
    if (!field.setUtf8(utf8)) {
        throw std::logic_error("text does not fit");
    }
}

// Districts that differ only in letter case or in a leading blank, and a blank one.
constexpr std::array<const char*, 6> smallDistricts = {"Центр", "центр", "Центр", " Центр", "Север", ""};
// Half the draws give "Дом А", so several buildings often share a name; "дом а" differs from it
// only in letter case.
constexpr std::array<const char*, 4> buildingNames = {"Дом А", "Дом Б", "Дом А", "дом а"};
constexpr std::array<const char*, 3> addresses = {"ул. Ленина, 1", "ул. Мира, 2", "ул. Ленина, 1"};

void fillPeople(std::mt19937& random, Base& c) {
    static constexpr std::array<const char*, 4> surnames = {"Иванов", "Петров", "", "Сидорова"};
    static constexpr std::array<const char*, 4> contracts = {"12", "  7-А", "", "99999/1"};
    setText(c.NOM, pick(random, surnames));
    setText(c.PRENOM, pick(random, surnames));
    setText(c.PAPA, pick(random, surnames));
    setText(c.NUMK, pick(random, contracts));
    // Gives day number 0, 40000 or 80000, so many clients share a date and have to be told apart
    // by something else.
    c.DATA = dates::Date::fromDayNumber(between(random, 0, 2) * 40000);
    c.PLOB.setUnits(between(random, 0, 9999));
    c.CENAM2 = between(random, 0, 500);
    c.SUM = between(random, 0, 90000);
    c.SUM1 = between(random, 0, 9000);
    c.SDCENAM2 = between(random, 0, 500);
    c.SDSUM = between(random, 0, 900000);
    c.SDPLOB.setUnits(between(random, 0, 9999));
    setText(c.PASE, "1234 567890");
    setText(c.VYDAN, "ОВД района");
}

// Makes one client from very small value ranges. About 15 in 100 stay out of the queue order; the
// others are sure to have at least one queue field set.
Base smallClient(std::mt19937& random, int number) {
    Base c;
    c.NUM = number;
    fillPeople(random, c);
    if (!chance(random, 0.15)) { // otherwise every queue field zero: out of the queue order
        c.KREDIT = between(random, 0, 2) * 100;
        c.SKREDIT = between(random, 0, 1) * 12;
        c.SOCIAL = static_cast<Byte>(between(random, 0, 2));
        c.SD = static_cast<Byte>(between(random, 0, 1));
        // All the draws can come out as zero together. SD = 1 then keeps the client in the queue,
        // so that the 15 percent above stay the main source of clients outside it.
        if (c.KREDIT.isZero() && c.SKREDIT.isZero() && c.SOCIAL == 0 && c.SD == 0 && c.DATA.isNull()) {
            c.SD = 1;
        }
    } else {
        // fillPeople() may have set a date, and a date alone would count as a queue field.
        c.DATA = {};
    }
    // Zero, one time in five, stands for a value left open and makes the wish or offer incomplete.
    static constexpr std::array<Byte, 5> rooms = {0, 1, 1, 2, 2};
    static constexpr std::array<Byte, 5> floors = {0, 1, 1, 2, 2};
    c.KOLKOM = pick(random, rooms);
    c.ETAG = pick(random, floors);
    setText(c.REGION, pick(random, smallDistricts));
    c.SDKOLKOM = pick(random, rooms);
    c.SDETAG = pick(random, floors);
    setText(c.SDREGION, pick(random, smallDistricts));
    // Three clients in five have NOW at 0; 1 and 2 come up equally often.
    static constexpr std::array<Byte, 5> now = {0, 0, 0, 1, 2};
    static constexpr std::array<Byte, 4> flag = {0, 0, 0, 1};
    c.NOW = pick(random, now);
    // The two flags are drawn independently, one in four set, so a run also meets clients already
    // marked although no pair in the file explains it.
    c.IND = pick(random, flag);
    c.SDIND = pick(random, flag);
    if (chance(random, 0.05)) { // wants and hands over nothing
        c.KOLKOM = c.ETAG = c.SDKOLKOM = c.SDETAG = 0;
        c.REGION.clear();
        c.SDREGION.clear();
    }
    return c;
}

Novoe building(std::mt19937& random, const char* district, Byte floor) {
    Novoe b;
    setText(b.NASVANIE, pick(random, buildingNames));
    setText(b.ADRES, pick(random, addresses));
    setText(b.REGION, district);
    b.CENAM2 = between(random, 1, 2) * 100;
    b.ETAG = floor;
    // Half the room counts have nothing left, and the rest have one or three apartments.
    static constexpr std::array<Byte, 4> free = {0, 0, 1, 3};
    for (int rooms = 1; rooms <= 5; ++rooms) {
        *b.remaining(rooms) = pick(random, free);
        *b.built(rooms) = static_cast<Byte>(*b.remaining(rooms) + between(random, 0, 10));
    }
    return b;
}

// Fills in the client number with the name, address and price of the building, so the result looks
// like an offer this client already holds.
Variant variantOf(const Novoe& b, int client) {
    Variant v;
    v.NUM = client;
    v.NASVANIE = b.NASVANIE;
    v.ADRES = b.ADRES;
    v.CENAM2 = b.CENAM2;
    return v;
}

constexpr std::array<FileId, 4> dataFiles = {FileId::Base, FileId::Podbor, FileId::Novoe, FileId::Variant};

// Takes all four files into a single transaction, so that a write is either stored as a whole or
// not at all.
void begin(store::ThreadState& state) {
    std::array<driver::File*, dataFiles.size()> files{};
    std::transform(dataFiles.begin(), dataFiles.end(), files.begin(),
                   [&](FileId id) { return &state.file(id); });
    state.connection().beginTransaction(files, 10);
    if (!state.error().ok()) {
        throw std::runtime_error("cannot begin: " + state.error().text);
    }
}

void commit(store::ThreadState& state) {
    state.connection().commit();
    if (!state.error().ok()) {
        throw std::runtime_error("cannot commit: " + state.error().text);
    }
}

template <class Rec>
void addAll(store::ThreadState& state, FileId id, const std::vector<Rec>& records, Rec& buffer) {
    for (const Rec& r : records) {
        buffer = r;
        state.file(id).add();
        if (!state.error().ok()) {
            throw std::runtime_error("cannot add a record: " + state.error().text);
        }
    }
}

template <class Rec> std::vector<Rec> readAll(store::ThreadState& state, FileId id, Rec& buffer) {
    std::vector<Rec> records;
    driver::File& file = state.file(id);
    // Leaves any key order a former user set, so the records come as they lie in the file.
    file.setPhysicalOrder();
    for (file.next(); state.error().ok(); file.next()) {
        records.push_back(buffer);
    }
    // The loop ends on any error. Only RecordNotAvailable means that the last record was passed;
    // anything else would silently cut the list short and is thrown.
    if (state.error().code != driver::RecordNotAvailable) {
        throw std::runtime_error("cannot read " + std::string(store::fileLabel(id)) + ": " +
                                 state.error().text);
    }
    return records;
}

// The describe() overloads name a record by a few telling fields. Two records that differ
// elsewhere, say in SDSUM, give the same words on both sides of "vs".
std::string describe(const Base& c) {
    return "client " + std::to_string(c.NUM.units()) + " IND " + std::to_string(c.IND) + " SDIND " +
           std::to_string(c.SDIND);
}

std::string describe(const Podbor& p) {
    return "pair " + std::to_string(p.N.units()) + " of " + std::to_string(p.NUM1.units()) + " and " +
           std::to_string(p.NUM2.units());
}

std::string describe(const Novoe& b) {
    return "building " + b.NASVANIE.utf8() + " floor " + std::to_string(b.ETAG);
}

std::string describe(const Variant& v) {
    return "variant " + v.NASVANIE.utf8() + " / " + v.ADRES.utf8() + " for " + std::to_string(v.NUM.units());
}

template <class Rec>
std::string difference(const char* what, const std::vector<Rec>& a, const std::vector<Rec>& b) {
    // Compares the common part first and the lengths after it, so a changed record is named before
    // a missing one. With 3 and 2 pairs of which the first two are equal, the result is "Podbor: 3
    // vs 2 records".
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (!(a[i] == b[i])) {
            return std::string(what) + " #" + std::to_string(i) + ": " + describe(a[i]) + " vs " +
                   describe(b[i]);
        }
    }
    if (a.size() != b.size()) {
        return std::string(what) + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) +
               " records";
    }
    return {};
}

} // namespace

MatchingData MatchingData::small(std::mt19937& random) {
    MatchingData data;
    std::vector<int> numbers(60);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = static_cast<int>(i) + 1;
    }
    // Shuffling before the cut gives up to 30 different numbers out of 1 to 60 with gaps, in an
    // order unrelated to the record order.
    std::shuffle(numbers.begin(), numbers.end(), random);
    numbers.resize(static_cast<std::size_t>(between(random, 0, 30)));
    for (int n : numbers) {
        data.clients.push_back(smallClient(random, n));
    }
    // Up to four of these are used as pair numbers. Low ones with gaps make a run skip taken
    // numbers; 300 is more than a byte holds and 99999 is the highest number.
    std::vector<int> taken = {1, 2, 3, 5, 8, 300, 99999};
    std::shuffle(taken.begin(), taken.end(), random);
    taken.resize(static_cast<std::size_t>(between(random, 0, 4)));
    for (int n : taken) {
        Podbor p;
        p.N = n;
        // The clients named here need not exist in `clients`.
        p.NUM1 = between(random, 1, 60);
        p.NUM2 = between(random, 1, 60);
        data.pairs.push_back(p);
    }
    static constexpr std::array<Byte, 3> floors = {0, 1, 2};
    for (int i = between(random, 0, 10); i > 0; --i) {
        data.buildings.push_back(building(random, pick(random, smallDistricts), pick(random, floors)));
    }
    // With either list empty, the upper index below would be -1, which is no valid range for the
    // distribution.
    if (!data.buildings.empty() && !data.clients.empty()) {
        for (int i = between(random, 0, 5); i > 0; --i) {
            const Novoe& b =
                data.buildings[static_cast<std::size_t>(between(random, 0, int(data.buildings.size()) - 1))];
            const Base& c =
                data.clients[static_cast<std::size_t>(between(random, 0, int(data.clients.size()) - 1))];
            // The same building and client can be drawn twice, so duplicate variants may be in the
            // file before a run.
            data.variants.push_back(variantOf(b, static_cast<int>(c.NUM.units())));
        }
    }
    return data;
}

MatchingData MatchingData::large(std::mt19937& random, int clients) {
    static constexpr std::array<const char*, 10> districts = {
        "Центральный", "Северный", "Южный", "Западный", "Восточный",
        "Заречный",    "Лесной",   "Новый", "Старый",   "Приморский"};
    if (clients > 99999) {
        throw std::invalid_argument("more clients than numbers");
    }
    MatchingData data;
    data.clients.reserve(static_cast<std::size_t>(clients));
    for (int i = 1; i <= clients; ++i) {
        Base c;
        c.NUM = i;
        fillPeople(random, c);
        // Replaces the date from fillPeople(). This and the next three fields are never zero, so
        // every client of this set stands in the queue.
        c.DATA = dates::Date::fromDayNumber(between(random, 70000, 80000));
        c.KREDIT = between(random, 1, 500) * 1000;
        c.SKREDIT = between(random, 1, 10) * 12;
        c.SOCIAL = static_cast<Byte>(between(random, 1, 2));
        c.SD = chance(random, 0.9) ? 1 : 0;
        c.KOLKOM = static_cast<Byte>(between(random, 1, 4));
        c.ETAG = static_cast<Byte>(between(random, 1, 9));
        setText(c.REGION, pick(random, districts));
        // About one client in ten hands over nothing and keeps zeroes and a blank district in the
        // SD fields.
        if (c.SD == 1) {
            c.SDKOLKOM = static_cast<Byte>(between(random, 1, 4));
            c.SDETAG = static_cast<Byte>(between(random, 1, 9));
            setText(c.SDREGION, pick(random, districts));
        }
        c.NOW = chance(random, 0.1) ? 1 : 0;
        data.clients.push_back(c);
    }
    static constexpr std::array<Byte, 9> floors = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 200; ++i) {
        data.buildings.push_back(building(random, pick(random, districts), pick(random, floors)));
    }
    return data;
}

void MatchingData::write(store::ThreadState& state, bool replace) const {
    // The transaction starts before the old records are erased, so emptying and refilling the
    // files become visible together.
    begin(state);
    for (FileId id : dataFiles) {
        driver::File& file = state.file(id);
        file.setPhysicalOrder();
        // The comma steps to the next record before the error is tested. Without `replace` the
        // condition is false at once, nothing is read, and the old records stay.
        while (replace && (file.next(), state.error().ok())) {
            file.erase();
        }
    }
    addAll(state, FileId::Base, clients, state.BAS);
    addAll(state, FileId::Podbor, pairs, state.POD);
    addAll(state, FileId::Novoe, buildings, state.NOV);
    addAll(state, FileId::Variant, variants, state.VAR);
    commit(state);
    // addAll() left the last record of each list in these buffers; a run started next should not
    // find them there.
    state.BAS.clear();
    state.POD.clear();
    state.NOV.clear();
    state.VAR.clear();
}

std::vector<Base> MatchingData::readClients(store::ThreadState& state) {
    return readAll(state, FileId::Base, state.BAS);
}

std::vector<Podbor> MatchingData::readPairs(store::ThreadState& state) {
    return readAll(state, FileId::Podbor, state.POD);
}

std::vector<Novoe> MatchingData::readBuildings(store::ThreadState& state) {
    return readAll(state, FileId::Novoe, state.NOV);
}

std::vector<Variant> MatchingData::readVariants(store::ThreadState& state) {
    return readAll(state, FileId::Variant, state.VAR);
}

MatchingData MatchingData::read(store::ThreadState& state) {
    MatchingData data;
    // sorted by number: the physical order of rewritten records is the driver's affair
    data.clients = readClients(state);
    // Pairs, buildings and variants are not sorted, so a comparison also notices when a run adds
    // them in another order.
    std::stable_sort(data.clients.begin(), data.clients.end(),
                     [](const Base& a, const Base& b) { return a.NUM.units() < b.NUM.units(); });
    data.pairs = readPairs(state);
    data.buildings = readBuildings(state);
    data.variants = readVariants(state);
    return data;
}

bool operator==(const MatchingData& a, const MatchingData& b) {
    return a.clients == b.clients && a.pairs == b.pairs && a.buildings == b.buildings &&
           a.variants == b.variants;
}

std::string firstDifference(const MatchingData& a, const MatchingData& b) {
    // All four texts are built before the loop starts. The first that is not empty wins, so a
    // difference in the clients hides one in the pairs.
    for (const std::string& d :
         {difference("Base", a.clients, b.clients), difference("Podbor", a.pairs, b.pairs),
          difference("Novoe", a.buildings, b.buildings), difference("Variant", a.variants, b.variants)}) {
        if (!d.empty()) {
            return d;
        }
    }
    return {};
}

} // namespace fund::testing
