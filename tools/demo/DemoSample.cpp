/*
 * Builds a whole set of fictional fund records from one seed. Districts and buildings come first,
 * because client drafts pick free apartments from the buildings; drafts are then adjusted so that
 * some clients fit each other, sorted by contract date and turned into Base records, whose credits
 * finally set the fund's total. Drafts refer to districts by index, and names are filled in only
 * when the records are made. One DemoRandom runs through all the steps, so adding, removing or
 * moving a single draw changes everything generated after it.
 */
#include "DemoSample.h"

#include "DemoRandom.h"
#include "RussianNames.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

namespace fund::demo {
namespace {

using numbers::Decimal;
using store::Base;
using store::Byte;

// The fictional city all the addresses are in, with its region for the passport offices.
constexpr const char* City = "Энск";

struct District {
    const char* name; // an adjective: "Ленинский" (район)
    int pricePerMetre;
};

// Position matters here: Building::district, Housing::district and the two district weight tables
// all refer to these entries by index, so a reordering must be carried through to them.
constexpr District cityDistricts[] = {
    {"Центральный", 82000},     {"Ленинский", 74000},    {"Октябрьский", 70000}, {"Советский", 68000},
    {"Кировский", 63000},       {"Южный", 62000},        {"Северный", 60000},    {"Заречный", 57000},
    {"Железнодорожный", 55000}, {"Промышленный", 52000},
};
constexpr int districtCount = static_cast<int>(std::size(cityDistricts));

constexpr const char* streets[] = {
    "ул. Ленина",  "ул. Мира",      "ул. Гагарина",      "ул. Советская",   "пр. Победы",
    "ул. Садовая", "ул. Школьная",  "ул. Молодежная",    "ул. Лесная",      "ул. Строителей",
    "ул. Пушкина", "ул. Кирова",    "ул. Комсомольская", "ул. Набережная",  "пер. Заводской",
    "ул. Чехова",  "ул. Матросова", "ул. Энергетиков",   "пр. Космонавтов", "ул. Полевая",
};

// One building as described by hand; makeBuildings expands it into a record per floor. The
// district is an index into cityDistricts, and fourRooms tells whether it has four-room apartments
// besides the smaller ones.
struct Building {
    const char* name;
    const char* address;
    int district;
    int topFloor;
    bool fourRooms;
};

constexpr Building newBuildings[] = {
    {"ЖК Солнечный", "ул. Солнечная, 12", 5, 9, true}, {"ЖК Северная звезда", "пр. Победы, 140", 6, 9, false},
    {"Дом на Садовой", "ул. Садовая, 7", 0, 5, true},  {"ЖК Заречье", "ул. Береговая, 3", 7, 7, false},
    {"ЖК Парковый", "ул. Парковая, 21", 4, 9, true},   {"Дом у вокзала", "ул. Вокзальная, 5", 8, 6, false},
};

constexpr int creditTerms[] = {36, 60, 84, 120, 180, 240};

// People hand over smaller flats than they are after, in the outer districts and on
// any floor of the city's nine- and sixteen-storey blocks; they want middle floors nearer
// the centre. Districts in the order of the table above.
constexpr int wantedRoomWeights[] = {10, 30, 40, 20};
constexpr int handedRoomWeights[] = {50, 35, 13, 2};
// Entry i is the weight of floor i + 1, so the length of the table sets the highest floor: 12 for
// wanted housing, 16 for handed.
constexpr int wantedFloorWeights[] = {2, 10, 12, 12, 12, 10, 8, 6, 4, 2, 1, 1};
constexpr int handedFloorWeights[] = {9, 8, 8, 8, 8, 8, 8, 8, 9, 5, 5, 5, 5, 5, 5, 6};
constexpr int wantedDistrictWeights[] = {16, 14, 12, 12, 10, 9, 8, 7, 6, 6};
constexpr int handedDistrictWeights[] = {3, 5, 7, 8, 10, 11, 12, 14, 15, 15};

// Two clients fit when one's wanted housing equals the other's handed housing, and the defaulted
// comparison requires the same rooms, floor and district. Rooms and floor count from 1, the
// district from 0.
struct Housing {
    int rooms = 0;
    int floor = 0;
    int district = 0;
    friend bool operator==(const Housing&, const Housing&) = default;
};

// The decisions about a client before any record exists. plantFits still changes the handed
// housing at this stage, so areas, prices and texts are left to makeClient, which derives them
// from the final values.
struct Draft {
    Person person;
    dates::Date contract;
    int social = 2;
    int term = 0;
    int creditShare = 0; // per cent of the wanted housing's cost
    Housing wanted;
    // Stays 0 when no apartment of a new building was picked; makeClient then works out a price
    // from the district.
    int newPrice = 0; // price per m² of the new building a new-housing client chose
    bool newOnly = false;
    std::optional<Housing> handed;
    bool handedDistrictUnknown = false; // described without a district: not counted as handed over
};

// A text the field does not accept stops the whole generation with an exception, so an overlong
// name added to the tables shows up at once.
template <std::size_t N> void setText(text::FixedString<N>& field, const std::string& utf8) {
    if (!field.setUtf8(utf8)) {
        throw std::logic_error("demo text does not fit: " + utf8);
    }
}

// Output longer than 127 bytes is cut. Cyrillic letters take two bytes each in UTF-8, so a long
// street name uses up the room faster than it looks.
std::string format(const char* pattern, auto... values) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

// The optional is dereferenced unchecked, so pass only dates that exist in the calendar.
dates::Date ymd(int year, int month, int day) {
    return *dates::Date::fromYmd(year, month, day);
}

// Day 1 was a Monday; offices do not sign on Saturdays and Sundays.
dates::Date workingDay(std::int32_t day) {
    // Day 6, a Saturday, gives 5 and moves on by 2 to day 8; day 7 gives 6 and moves by 1 to the
    // same Monday.
    const int weekday = (day - 1) % 7;
    if (weekday >= 5) {
        day += 7 - weekday;
    }
    return dates::Date::fromDayNumber(day);
}

// A weekend draw moves forward, so the result can pass the upper bound if that bound is itself on
// a weekend. The contract range in makeDraft ends on a Friday, which rules this out.
dates::Date randomDay(DemoRandom& random, dates::Date from, dates::Date to) {
    return workingDay(random.between(from.dayNumber(), to.dayNumber()));
}

// "Ленинский" -> "Ленинского" / "Ленинском": the stems of the district adjectives.
std::string adjectiveStem(const char* adjective) {
    // The length is counted in bytes, and the ending is measured from a literal for that reason.
    // Names in "ий" work too, since both endings take the same number of bytes.
    const std::string name = adjective;
    return name.substr(0, name.size() - std::string("ый").size());
}

// The year of issue picks the kind of office. For 2010 and "Ленинский" the result names "Ленинском
// р-не г. Энска"; from 2018 on the district plays no part.
std::string issuedBy(int year, int district) {
    const std::string stem = adjectiveStem(cityDistricts[district].name);
    if (year < 2005) {
        return "ОВД " + stem + "ого района г. " + City + "а";
    }
    if (year < 2018) {
        return "ОУФМС России по Энской обл. в " + stem + "ом р-не г. " + City + "а";
    }
    return "УМВД России по Энской области";
}

// The tables are taken by reference to arrays, so a room or district table of the wrong length
// does not compile. Rooms and floor get 1 added to the drawn index, while the district remains an
// index.
template <std::size_t Floors>
Housing randomHousing(DemoRandom& random, const int (&rooms)[4], const int (&floors)[Floors],
                      const int (&districts)[districtCount]) {
    Housing h;
    h.rooms = static_cast<int>(random.weighted(rooms, 4)) + 1;
    h.floor = static_cast<int>(random.weighted(floors, Floors)) + 1;
    h.district = static_cast<int>(random.weighted(districts, districtCount));
    return h;
}

// Floor area in hundredths of a square metre, to a tenth: 45.50.
std::int64_t areaUnits(DemoRandom& random, int rooms) {
    // The bounds are in tenths of a square metre, one entry per room count from 1 to 4. A draw of
    // 455 becomes 4550 hundredths, that is 45.50.
    static constexpr int low[] = {300, 440, 580, 760};
    static constexpr int high[] = {420, 600, 800, 980};
    return random.between(low[rooms - 1], high[rooms - 1]) * 10;
}

// Rounds to the nearest multiple of step, halves upwards, for values that are not negative: 91840
// with step 100 becomes 91800.
int roundTo(std::int64_t value, int step) {
    return static_cast<int>((value + step / 2) / step * step);
}

std::vector<store::Novoe> makeBuildings(DemoRandom& random) {
    std::vector<store::Novoe> records;
    for (const Building& b : newBuildings) {
        // New housing costs 12 per cent more than the district's usual price, and all floors of a
        // building share that price.
        const int price = roundTo(cityDistricts[b.district].pricePerMetre * 112 / 100, 100);
        // Records start at the second floor, so a five-storey building yields four of them.
        for (int floor = 2; floor <= b.topFloor; ++floor) {
            store::Novoe n;
            setText(n.NASVANIE, b.name);
            setText(n.ADRES, b.address);
            setText(n.REGION, cityDistricts[b.district].name);
            n.CENAM2 = price;
            n.ETAG = static_cast<Byte>(floor);
            for (int rooms = 1; rooms <= (b.fourRooms ? 4 : 3); ++rooms) {
                const int built = rooms == 4 ? 1 : random.between(1, 3);
                // In two cases out of five nothing of this size is sold yet. Otherwise sold is at
                // most built, so the remaining count cannot drop below zero.
                const int sold = random.chance(40) ? 0 : random.between(0, built);
                *n.built(rooms) = static_cast<Byte>(built);
                *n.remaining(rooms) = static_cast<Byte>(built - sold);
            }
            records.push_back(n);
        }
    }
    return records;
}

// Finds the index again from the name that makeBuildings stored, since a Novoe record holds only
// the text. A name absent from the table gives district 0.
int districtOf(const store::Novoe& building) {
    for (int d = 0; d < districtCount; ++d) {
        if (building.REGION.utf8() == cityDistricts[d].name) {
            return d;
        }
    }
    return 0;
}

// A free apartment of the new buildings, for a client who wants new housing only.
std::optional<Housing> freeNewApartment(DemoRandom& random, const std::vector<store::Novoe>& buildings,
                                        int& price) {
    // The number of tries is limited because the free apartments may be few or gone. After 50
    // misses the caller gets nullopt and price is left as it was.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const store::Novoe& b = buildings[random.index(buildings.size())];
        const int rooms = random.between(1, 4);
        if (*b.remaining(rooms) != 0) {
            price = static_cast<int>(b.CENAM2.units());
            return Housing{rooms, b.ETAG, districtOf(b)};
        }
    }
    return std::nullopt;
}

Draft makeDraft(DemoRandom& random, bool newOnly, const std::vector<store::Novoe>& buildings) {
    Draft d;
    d.person = RussianNames::person(random);
    d.contract = randomDay(random, ymd(2016, 1, 11), ymd(2024, 12, 27));
    d.social = random.chance(35) ? 1 : 2;
    d.term = random.pick(creditTerms);
    d.creditShare = random.between(25, 60);
    d.newOnly = newOnly;
    d.wanted = randomHousing(random, wantedRoomWeights, wantedFloorWeights, wantedDistrictWeights);
    if (newOnly) {
        // most of them want what the buildings still have; the rest wait for the next building
        if (random.chance(75)) {
            if (auto free = freeNewApartment(random, buildings, d.newPrice)) {
                d.wanted = *free;
            }
        }
        // Clients who want new housing only leave here with nothing to hand over, and plantFits
        // passes over them as well.
        return d;
    }
    if (random.chance(90)) {
        Housing h = randomHousing(random, handedRoomWeights, handedFloorWeights, handedDistrictWeights);
        // Changing the floor alone is enough to make the two differ, so this runs at most once.
        // Floor 16 wraps round to 1.
        while (h == d.wanted) { // nobody hands over the very apartment they are after
            h.floor = h.floor % 16 + 1;
        }
        d.handed = h;
        d.handedDistrictUnknown = random.chance(3);
    }
    return d;
}

bool canHandOver(const Draft& d) {
    return d.handed && !d.handedDistrictUnknown;
}

// Clients who fit each other: pairs who swap apartments, and clients who want exactly
// what another one hands over.
void plantFits(DemoRandom& random, std::vector<Draft>& drafts) {
    // A client is marked as soon as it is picked, even if the pair is then dropped, so nobody
    // takes part in two fits and a later one cannot overwrite an earlier one.
    std::vector<bool> used(drafts.size(), false);
    auto pickClient = [&](bool mustHandOver) -> std::optional<std::size_t> {
        // Random tries with a limit end even when no suitable client is left; the pair is then
        // skipped.
        for (int attempt = 0; attempt < 200; ++attempt) {
            const std::size_t i = random.index(drafts.size());
            if (!used[i] && !drafts[i].newOnly && (!mustHandOver || canHandOver(drafts[i]))) {
                used[i] = true;
                return i;
            }
        }
        return std::nullopt;
    };
    const int clients = static_cast<int>(drafts.size());
    // 300 clients give 12 swaps and, further down, 10 one-way fits. Any sample of two or more
    // clients tries at least one swap.
    const int swaps = clients >= 2 ? std::max(1, clients / 25) : 0;
    for (int k = 0; k < swaps; ++k) {
        const auto a = pickClient(true);
        const auto b = pickClient(true);
        // If both want the same housing, the exchange would leave each handing over exactly what
        // they are after.
        if (!a || !b || drafts[*a].wanted == drafts[*b].wanted) {
            continue;
        }
        drafts[*a].handed = drafts[*b].wanted;
        drafts[*b].handed = drafts[*a].wanted;
    }
    // The taker need not own anything to hand over, so only the giver has to pass canHandOver.
    for (int k = 0; k < clients / 30; ++k) {
        const auto giver = pickClient(true);
        const auto taker = pickClient(false);
        if (!giver || !taker || drafts[*giver].wanted == drafts[*taker].wanted) {
            continue;
        }
        drafts[*giver].handed = drafts[*taker].wanted;
    }
}

// Fills one Base record from a finished draft. The number runs through the whole queue, while
// numberInYear restarts with each contract year and goes into the contract number, as in
// "007/2019".
Base makeClient(DemoRandom& random, const Draft& d, int number, int numberInYear) {
    Base c;
    c.NUM = number;
    c.DATA = d.contract;
    const int year = d.contract.ymd().year;
    setText(c.NUMK, format("%03d/%d", numberInYear, year));
    setText(c.NOM, d.person.surname);
    setText(c.PRENOM, d.person.firstName);
    setText(c.PAPA, d.person.patronymic);

    const District& wantedDistrict = cityDistricts[d.wanted.district];
    c.KOLKOM = static_cast<Byte>(d.wanted.rooms);
    c.ETAG = static_cast<Byte>(d.wanted.floor);
    setText(c.REGION, wantedDistrict.name);
    c.PLOB.setUnits(areaUnits(random, d.wanted.rooms));
    // A price taken from a building is kept exactly; otherwise it varies by up to 8 per cent
    // around the district's price.
    const int price = d.newPrice != 0
                          ? d.newPrice
                          : roundTo(wantedDistrict.pricePerMetre * random.between(92, 108) / 100, 100);
    c.CENAM2 = price;
    // as the client form computes them
    c.SUM = c.PLOB.value() * c.CENAM2.value();
    const std::int64_t cost = c.SUM.units();
    // The share is cut down to a multiple of 50000: a cost of 3367000 at 40 per cent gives 1346800
    // and then 1300000. The floor of 300000 could exceed a very small cost, so the next line caps
    // the credit at the cost.
    const std::int64_t credit = std::max<std::int64_t>(300000, cost * d.creditShare / 100 / 50000 * 50000);
    c.KREDIT = std::min(credit, cost);
    c.SUM1 = std::max(Decimal(0), c.SUM.value() - c.KREDIT.value());
    c.SKREDIT = d.term;
    c.SOCIAL = static_cast<Byte>(d.social);
    c.NOW = d.newOnly ? 1 : 0;

    // Clients with an apartment to hand over are taken to live in its district, which then decides
    // the office that issued the passport.
    const int residence = d.handed ? d.handed->district : random.between(0, districtCount - 1);
    const dates::Date earliestPassport = ymd(1997, 10, 1);
    // The gap of at least 60 days keeps the passport older than the contract even when workingDay
    // moves it forward by two days.
    const dates::Date passport =
        workingDay(std::max(earliestPassport.dayNumber(), d.contract.dayNumber() - random.between(60, 5500)));
    const int passportYear = passport.ymd().year;
    // The two digits after 47 follow the year of issue, so a passport of 2009 starts with 4709.
    setText(c.PASE, format("47%02d %06d", passportYear % 100, random.between(100000, 999999)));
    c.D_PASE = passport;
    setText(c.VYDAN, issuedBy(passportYear, residence));
    std::string address = format("г. %s, %s, д. %d", City, random.pick(streets), random.between(1, 120));
    if (random.chance(85)) {
        address += format(", кв. %d", random.between(1, 180));
    }
    setText(c.PROPISKA, address);
    c.D_PROPISKA =
        workingDay(std::max(ymd(1980, 1, 9).dayNumber(), d.contract.dayNumber() - random.between(200, 9000)));

    if (d.handed) {
        const Housing& h = *d.handed;
        c.SDKOLKOM = static_cast<Byte>(h.rooms);
        c.SDETAG = static_cast<Byte>(h.floor);
        if (!d.handedDistrictUnknown) {
            setText(c.SDREGION, cityDistricts[h.district].name);
        }
        c.SDPLOB.setUnits(areaUnits(random, h.rooms));
        // The area is in hundredths, hence the first division by 100. For 45.50 m² at 63000 and 80
        // per cent: 4550 * 63000 / 100 = 2866500, then 2293200, stored as 2293000.
        const std::int64_t value =
            c.SDPLOB.units() * cityDistricts[h.district].pricePerMetre / 100 * random.between(75, 95) / 100;
        c.SDSUM = roundTo(value, 1000);
        // Derived from the rounded sum and not from the district's price, so that the two stored
        // figures agree.
        c.SDCENAM2 = Decimal::divide(c.SDSUM.value(), c.SDPLOB.value(), 0).value_or(Decimal(0));
    }
    // Set only when rooms, floor and district are all filled in, so an apartment described without
    // its district keeps its data but is not flagged.
    c.SD = (c.SDKOLKOM != 0 && c.SDETAG != 0 && !c.SDREGION.isBlank()) ? 1 : 0;
    return c;
}

// The fund's credit covers the whole queue with a tenth to spare, so the client list opens
// on a positive remaining credit, as a fund at work would show.
std::vector<store::Kredit> makeCredits(const std::vector<Base>& clients) {
    std::int64_t total = 0;
    for (const Base& c : clients) {
        total += c.KREDIT.units();
    }
    total += total / 10;
    const std::int64_t step = total >= 10'000'000 ? 1'000'000 : 100'000;
    // Rounds up, so the reserve is not lost. Client credits of 12340000 grow to 13574000 and then
    // to 14000000. An empty queue gets a fixed 100000000.
    total = total == 0 ? 100'000'000 : (total + step - 1) / step * step;

    std::vector<store::Kredit> credits;
    // earlier decisions of the fund's board, then the amount in force
    for (std::int64_t share : {50, 80}) {
        // Earlier amounts round down to the same step: 80 per cent of 14000000 is 11200000, stored
        // as 11000000.
        const std::int64_t amount = total * share / 100 / step * step;
        if (amount != 0) {
            store::Kredit k;
            k.KREDIT = amount;
            credits.push_back(k);
        }
    }
    store::Kredit k;
    k.KREDIT = total;
    credits.push_back(k);
    return credits;
}

} // namespace

DemoSample DemoSample::generate(int clients, std::uint32_t seed) {
    if (clients < 0 || clients > maxClients) {
        throw std::invalid_argument("client count out of range");
    }
    DemoRandom random(seed);
    DemoSample sample;
    for (const District& d : cityDistricts) {
        store::Region r;
        setText(r.REGION, d.name);
        sample.districts.push_back(r);
    }
    sample.buildings = makeBuildings(random);

    std::vector<Draft> drafts;
    for (int i = 0; i < clients; ++i) {
        // Every eighth client, starting with the sixth, wants new housing only.
        drafts.push_back(makeDraft(random, i % 8 == 5, sample.buildings));
    }
    plantFits(random, drafts);
    // A stable sort keeps clients with equal dates in the order they were drawn, so the result
    // does not depend on the library's sorting method.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const Draft& a, const Draft& b) { return a.contract < b.contract; });

    int year = 0;
    int numberInYear = 0;
    for (std::size_t i = 0; i < drafts.size(); ++i) {
        const int contractYear = drafts[i].contract.ymd().year;
        // Restarting at each change of year works only because the drafts are already in date
        // order.
        numberInYear = contractYear == year ? numberInYear + 1 : 1;
        year = contractYear;
        sample.clients.push_back(makeClient(random, drafts[i], static_cast<int>(i) + 1, numberInYear));
    }
    sample.credits = makeCredits(sample.clients);
    return sample;
}

} // namespace fund::demo
