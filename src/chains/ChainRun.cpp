/*
 * Turns the client queue and the free new apartments into plain planner input, has the moves
 * planned, and stores them as Cepochka records that can later be checked against the clients.
 * PlanChainMoves drives this: readQueue and readBuildings fill the input and keep the full records
 * aside, the planning sees only the input, and replacePlan joins its links back to those records
 * by client number and building index. The steps share the buffers and the error of ThreadState,
 * so each file operation is checked before the next one. Reading back, readPlanFigures rates each
 * stored link through currentLinkState and linkState.
 */
#include "chains/ChainRun.h"

#include "chains/ChainPlanner.h"
#include "messages/Message.h"
#include "platform/driver/File.h"
#include "platform/ui/MessageService.h"
#include "queue/MatchingRun.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace fund::chains {

using messages::Message;

namespace {

using store::Base;
using store::Cepochka;
using store::FileId;

// What a link from a new apartment stores about its building; the planner carries only the index
// into the vector of these.
struct Building {
    text::FixedString<20> name;
    text::FixedString<20> address;
};

// Wishes, handed-over apartments and free new ones all pass through here, so their districts are
// compared in the same form.
Housing housing(std::uint8_t rooms, std::uint8_t floor, std::string_view district) {
    return {rooms, floor, std::string(queue::comparedDistrict(district))};
}

// The fields of the queue order: clients equal in all of them stand in the order of their
// numbers, whatever order their records were added in.
auto queueKey(const Base& c) {
    return std::make_tuple(c.KREDIT.units(), c.SKREDIT.units(), c.DATA.dayNumber(), c.SOCIAL, c.SD);
}

// Positions from `first` on for a run of records equal in the queue order, by number.
void placeEqualRun(std::vector<Base>& run, std::int64_t first, PlanInput& input, std::vector<Base>& records) {
    std::sort(run.begin(), run.end(),
              [](const Base& a, const Base& b) { return a.NUM.units() < b.NUM.units(); });
    for (std::size_t i = 0; i < run.size(); ++i) {
        // The position counts every client read, also those not handed to the planner, so
        // positions in the input may have gaps but keep the queue order.
        const Candidate c = candidateOf(run[i], first + static_cast<std::int64_t>(i));
        if (takesNewHousing(c) || waits(c)) {
            input.clients.push_back(c);
            records.push_back(run[i]);
        }
    }
    run.clear();
}

// Gathers neighbouring records with the same queueKey and places them once the key changes,
// because their order by number is known only when the whole run is in. This relies on the key
// order bringing equal clients out next to each other.
bool readQueue(queue::MatchingRun& run, store::ThreadState& state, PlanInput& input,
               std::vector<Base>& records) {
    driver::File& base = state.file(FileId::Base);
    run.scanQuickly(base);
    base.setKeyOrder(Base::PODBOR_KEY);
    std::int64_t read = 0;
    std::vector<Base> equal;
    while (run.next(base)) {
        ++read;
        // The record just read is already counted but belongs to the next run: with read = 4 and
        // three equal records waiting, they get positions 1 to 3.
        if (!equal.empty() && queueKey(equal.front()) != queueKey(state.BAS)) {
            placeEqualRun(equal, read - static_cast<std::int64_t>(equal.size()), input, records);
        }
        equal.push_back(state.BAS);
    }
    // The last run has no successor to close it, hence the extra 1: with read = 4 and one record
    // waiting, it gets position 4. For an empty queue nothing is placed.
    placeEqualRun(equal, read + 1 - static_cast<std::int64_t>(equal.size()), input, records);
    return !run.readFailed();
}

bool readBuildings(queue::MatchingRun& run, store::ThreadState& state, PlanInput& input,
                   std::vector<Building>& buildings) {
    driver::File& novoe = state.file(FileId::Novoe);
    run.scanQuickly(novoe);
    novoe.setPhysicalOrder();
    while (run.next(novoe)) {
        const store::Novoe& b = state.NOV;
        for (int rooms = 1; rooms <= 5; ++rooms) {
            if (*b.remaining(rooms) != 0) {
                // The size is the index this building gets when it is pushed after the loop, so
                // the push must stay below and happen even for a building with nothing free.
                input.free.push_back({buildings.size(),
                                      housing(static_cast<std::uint8_t>(rooms), b.ETAG, b.REGION.bytes()),
                                      *b.remaining(rooms)});
            }
        }
        buildings.push_back({b.NASVANIE, b.ADRES});
    }
    return !run.readFailed();
}

// Besides the two neighbours in the chain, the link keeps a snapshot of the client's state, wish
// and handed-over apartment, which linkState later compares with the live record. A field compared
// there must be copied here.
void fillLink(Cepochka& record, const Base& client, const Link& link) {
    record.NUM = client.NUM;
    record.NOM = client.NOM;
    record.FROMNUM = link.from;
    record.NOW = client.NOW;
    record.KOLKOM = client.KOLKOM;
    record.ETAG = client.ETAG;
    record.REGION = client.REGION;
    record.TONUM = link.to;
    record.SD = client.SD;
    record.SDKOLKOM = client.SDKOLKOM;
    record.SDETAG = client.SDETAG;
    record.SDREGION = client.SDREGION;
}

// Deletes the old plan, adds one record for the plan as a whole, then the links, and commits last;
// a failure on the way returns through run.fail before the commit.
int replacePlan(queue::MatchingRun& run, store::ThreadState& state, const Plan& plan, const Limits& limits,
                int unlimited, const std::vector<Base>& records, const std::vector<Building>& buildings) {
    // Indexed directly by client number, which must therefore lie between 0 and 99999. The
    // pointers refer into `records`, which must not change while they are in use.
    std::vector<const Base*> byNumber(100000, nullptr);
    for (const Base& b : records) {
        byNumber[static_cast<std::size_t>(b.NUM.units())] = &b;
    }
    driver::File& file = state.file(FileId::Cepochka);
    file.setPhysicalOrder();
    while (run.next(file)) {
        file.erase();
        if (!state.error().ok()) {
            return run.fail(Message::DeleteOperationError, FileId::Cepochka);
        }
    }
    if (run.readFailed()) {
        return run.fail(Message::RecordRetrievalError, FileId::Cepochka);
    }
    // This record keeps N at zero after the clear, which is how readPlanFigures tells it from the
    // links, whose N starts at 1.
    Cepochka& r = state.CEP;
    r.clear();
    r.RINGS = static_cast<std::uint8_t>(limits.ringClients);
    r.MOVES = static_cast<std::uint8_t>(limits.chainMoves);
    r.UNLIMITED = unlimited;
    r.DATA = dates::Date::today();
    file.add();
    if (!state.error().ok()) {
        return run.fail(Message::RecordInsertError, FileId::Cepochka);
    }
    for (std::size_t c = 0; c < plan.chains.size(); ++c) {
        const Chain& chain = plan.chains[c];
        for (std::size_t i = 0; i < chain.links.size(); ++i) {
            const Link& link = chain.links[i];
            r.clear();
            r.N = static_cast<std::int64_t>(c + 1);
            r.STEP = static_cast<std::uint8_t>(i + 1);
            r.RING = chain.ring ? 1 : 0;
            fillLink(r, *byNumber[static_cast<std::size_t>(link.client)], link);
            // A zero `from` means the client moves into a new apartment, and only then is the
            // building index used. In other links the name and address stay cleared.
            if (link.from == 0) {
                r.NASVANIE = buildings[link.building].name;
                r.ADRES = buildings[link.building].address;
            }
            file.add();
            if (!state.error().ok()) {
                return run.fail(Message::RecordInsertError, FileId::Cepochka);
            }
        }
    }
    return run.commit();
}

// Returns the failure code of PlanChainMoves so that its handlers can return it directly. They run
// before anything is written.
int notPlanned(const std::string& why) {
    ui::MessageBoxDeclaration box;
    box.title = "Подбор цепочек";
    box.text = "План не составлен: " + why;
    ui::messageService().show(box);
    return 1;
}

} // namespace

PlannedMoves PlanMoves(const PlanInput& input, const Limits& limits, const PlanStop& stop) {
    // CBC's command reader keeps its state in globals: two windows' runs take turns
    static std::timed_mutex turn;
    std::unique_lock<std::timed_mutex> mine(turn, std::defer_lock);
    // Waiting in slices of 20 ms lets a stop request end a run that is still queued behind
    // another. Once taken, the turn covers both calculations and is released also when one of them
    // throws.
    while (!mine.try_lock_for(std::chrono::milliseconds(20))) {
        stop.check();
    }
    PlannedMoves planned;
    planned.plan = PlanChains(input, limits, Route::Either, stop);
    planned.unlimited = UnlimitedHoused(input, stop);
    return planned;
}

Candidate candidateOf(const Base& c, std::int64_t position) {
    Candidate candidate;
    candidate.number = c.NUM.units();
    candidate.position = position;
    candidate.now = c.NOW;
    candidate.wish = housing(c.KOLKOM, c.ETAG, c.REGION.bytes());
    // The handed-over fields count only when SD is 1; otherwise `handed` keeps its default.
    if (c.SD == 1) {
        candidate.handed = housing(c.SDKOLKOM, c.SDETAG, c.SDREGION.bytes());
    }
    return candidate;
}

// The wish and handed-over fields are compared first, so a change in them makes the link outdated
// even if the client's state is as planned.
LinkState linkState(const Cepochka& link, const Base* client) {
    if (client == nullptr) {
        return LinkState::Outdated;
    }
    const bool sameHousing = client->KOLKOM == link.KOLKOM && client->ETAG == link.ETAG &&
                             client->REGION == link.REGION && client->SD == link.SD &&
                             client->SDKOLKOM == link.SDKOLKOM && client->SDETAG == link.SDETAG &&
                             client->SDREGION == link.SDREGION;
    if (!sameHousing) {
        return LinkState::Outdated;
    }
    if (client->NOW == link.NOW) {
        return LinkState::Current;
    }
    // Only a step of NOW from 1 to 2 on a link with FROMNUM zero counts as booked; the same step
    // with FROMNUM 57, say, is outdated.
    return link.NOW == 1 && client->NOW == 2 && link.FROMNUM.isZero() ? LinkState::Booked
                                                                      : LinkState::Outdated;
}

// Overwrites the Base buffer and the shared error; a failed get is passed on as no client, which
// gives Outdated.
LinkState currentLinkState(store::ThreadState& state) {
    state.BAS.clear();
    state.BAS.NUM = state.CEP.NUM.value();
    state.file(FileId::Base).get(Base::NUM_KEY);
    return linkState(state.CEP, state.error().ok() ? &state.BAS : nullptr);
}

bool readPlanFigures(store::ThreadState& state, PlanFigures& figures) {
    const Base client = state.BAS;
    const Cepochka link = state.CEP;
    figures = {};
    driver::File& file = state.file(FileId::Cepochka);
    std::vector<Cepochka> links;
    file.setPhysicalOrder();
    for (file.next(); state.error().ok(); file.next()) {
        links.push_back(state.CEP);
    }
    // The scan ends properly only with this code. It is taken before the client lookups below,
    // since each of them replaces the error.
    const bool read = state.error().code == driver::RecordNotAvailable;
    for (const Cepochka& l : links) {
        if (l.N.isZero()) {
            figures.stored = true;
            figures.unlimited = static_cast<int>(l.UNLIMITED.units());
            figures.limits = {l.RINGS, l.MOVES};
            figures.day = l.DATA.dayNumber();
            continue;
        }
        ++figures.housed;
        // Each chain or ring is counted once, at its first link. A chain of three whose last
        // client hands over an apartment nobody takes gives housed 3, chains 1, newApartments 1
        // and leftToFund 1.
        if (l.STEP == 1) {
            ++(l.RING == 1 ? figures.rings : figures.chains);
        }
        figures.newApartments += l.FROMNUM.isZero() ? 1 : 0;
        figures.leftToFund += l.RING == 0 && l.TONUM.isZero() && l.SD == 1 ? 1 : 0;
        // currentLinkState works on the buffer, so the collected link is put back there first.
        state.CEP = l;
        const LinkState now = currentLinkState(state);
        figures.outdated += now == LinkState::Outdated ? 1 : 0;
        figures.booked += now == LinkState::Booked ? 1 : 0;
    }
    state.BAS = client;
    state.CEP = link;
    return read;
}

std::vector<FigureLine> figureLines(const PlanFigures& f) {
    return {
        {"Размещено клиентов", "HOUSED", f.housed, "@n6"},
        {"Без ограничений было бы размещено", "UNLIMITED", f.unlimited, "@n6"},
        {"Цепочек", "CHAINS", f.chains, "@n6"},
        {"Колец", "RINGS", f.rings, "@n6"},
        {"Новых квартир", "NEW", f.newApartments, "@n6"},
        {"Остается фонду квартир", "LEFT", f.leftToFund, "@n6"},
        {"Кольца до (клиентов)", "RINGLIMIT", f.limits.ringClients, "@n2"},
        {"Цепочки до (ходов)", "MOVELIMIT", f.limits.chainMoves, "@n2"},
        {"План от", "DAY", f.day, "@d6.", true},
        {"Забронировано новых квартир", "BOOKED", f.booked, "@n6"},
        {"Устарели звенья", "OUTDATED", f.outdated, "@n6"},
    };
}

int PlanChainMoves(store::ThreadState& state, const Limits& limits) {
    // The lambda is needed because a default argument is not part of a function's type: PlanMoves
    // itself, with its third parameter, would not convert to Planning.
    return PlanChainMoves(state, limits, [](const PlanInput& input, const Limits& l) { return PlanMoves(input, l); });
}

int PlanChainMoves(store::ThreadState& state, const Limits& limits, const Planning& planning) {
    queue::MatchingRun run(state, "PlanChainMoves", {FileId::Cepochka});
    const Cepochka saved = state.CEP;
    PlanInput input;
    std::vector<Base> records;
    std::vector<Building> buildings;
    if (!readQueue(run, state, input, records)) {
        return run.fail(Message::RecordRetrievalError, FileId::Base);
    }
    if (!readBuildings(run, state, input, buildings)) {
        return run.fail(Message::RecordRetrievalError, FileId::Novoe);
    }
    PlannedMoves planned;
    try {
        // Planning comes before run.begin(), so a plan that fails or is cancelled returns before
        // the stored one is touched. Exceptions other than these two pass to the caller.
        planned = planning(input, limits);
    } catch (const PlanningFailed& failure) {
        return notPlanned(failure.what());
    } catch (const PlanningCancelled&) {
        return notPlanned("составление прервано.");
    }
    // read the new plan's file under the lock it is written in
    if (!run.begin()) {
        return 1;
    }
    const int result = replacePlan(run, state, planned.plan, limits, planned.unlimited, records, buildings);
    // replacePlan uses this buffer for the records it adds, so the caller's record is restored
    // whether or not the write succeeded.
    state.CEP = saved;
    return result;
}

} // namespace fund::chains
