#include "queue/MatchPairs.h"

#include "messages/Message.h"
#include "platform/driver/File.h"
#include "queue/MatchingRun.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace fund::queue {

using messages::Message;

namespace {

using store::Base;
using store::FileId;
using store::Podbor;

// The largest number POD:N holds.
constexpr std::int64_t LastPairNumber = 99999;

struct Client {
    Base record;
    std::int64_t identity = 0; // in the file, to rewrite the flags
    bool served = false;  // gets IND 1
    bool given = false;   // gets SDIND 1
};

struct Pair {
    std::int64_t number;
    std::size_t first;
    std::size_t second;
};

// Pair numbers in use before the run; the run's counter passes over them.
class PairNumbers {
public:
    void take(std::int64_t n) {
        if (n >= 1 && n <= LastPairNumber) {
            m_taken[static_cast<std::size_t>(n)] = true;
        }
    }
    // The next free number, or none when every number is used.
    std::optional<std::int64_t> next() {
        while (m_counter <= LastPairNumber && m_taken[static_cast<std::size_t>(m_counter)]) {
            ++m_counter;
        }
        if (m_counter > LastPairNumber) {
            return std::nullopt;
        }
        return m_counter++;
    }

private:
    std::vector<bool> m_taken = std::vector<bool>(static_cast<std::size_t>(LastPairNumber) + 1);
    std::int64_t m_counter = 1;
};

bool wishIsComplete(const Base& c) {
    return c.KOLKOM != 0 && c.ETAG != 0 && !comparedDistrict(c.REGION.bytes()).empty();
}

bool mayBeServed(const Base& c) {
    return c.NOW == 0 && c.IND == 0 && wishIsComplete(c);
}

// Apartments that no wish with rooms, floor and district filled in could ever match are
// left out of the index.
bool offers(const Base& c) {
    return c.SDIND == 0 && c.SDKOLKOM != 0 && c.SDETAG != 0 && !comparedDistrict(c.SDREGION.bytes()).empty();
}

void fillPair(Podbor& pod, std::int64_t number, const Base& first, const Base& second) {
    pod.clear();
    pod.N = number;
    pod.NUM1 = first.NUM;
    pod.NUM2 = second.NUM;
    pod.DATA1 = first.DATA;
    pod.DATA2 = second.DATA;
    pod.NUMK1 = first.NUMK;
    pod.NUMK2 = second.NUMK;
    pod.NOM1 = first.NOM;
    pod.NOM2 = second.NOM;
    pod.PRENOM1 = first.PRENOM;
    pod.PRENOM2 = second.PRENOM;
    pod.PAPA1 = first.PAPA;
    pod.PAPA2 = second.PAPA;
    pod.PLOB1 = first.PLOB;
    pod.PLOB2 = second.PLOB;
    pod.CENAM21 = first.CENAM2;
    pod.CENAM22 = second.CENAM2;
    pod.KOLKOM1 = first.KOLKOM;
    pod.KOLKOM2 = second.KOLKOM;
    pod.ETAG1 = first.ETAG;
    pod.ETAG2 = second.ETAG;
    pod.REGION1 = first.REGION;
    pod.REGION2 = second.REGION;
    pod.SDKOLKOM1 = first.SDKOLKOM;
    pod.SDKOLKOM2 = second.SDKOLKOM;
    pod.SDETAG1 = first.SDETAG;
    pod.SDETAG2 = second.SDETAG;
    pod.SDREGION1 = first.SDREGION;
    pod.SDREGION2 = second.SDREGION;
    pod.SDCENAM21 = first.SDCENAM2;
    pod.SDCENAM22 = second.SDCENAM2;
    pod.SDSUM1 = first.SDSUM;
    pod.SDSUM2 = second.SDSUM;
    pod.SDPLOB1 = first.SDPLOB;
    pod.SDPLOB2 = second.SDPLOB;
}

// Hands the apartments out in queue order: each offered apartment goes to the earliest
// client that may be served and wants it, and that client takes every such apartment
// except its own. Stops before the first pair for which no number is left.
std::vector<Pair> matchQueue(std::vector<Client>& queue, PairNumbers& numbers) {
    std::unordered_map<std::string, std::vector<std::size_t>> offered;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const Base& c = queue[i].record;
        if (offers(c)) {
            offered[housingKey(c.SDKOLKOM, c.SDETAG, c.SDREGION.bytes())].push_back(i);
        }
    }
    std::vector<Pair> pairs;
    for (std::size_t f = 0; f < queue.size(); ++f) {
        const Base& first = queue[f].record;
        if (!mayBeServed(first)) {
            continue;
        }
        const auto found = offered.find(housingKey(first.KOLKOM, first.ETAG, first.REGION.bytes()));
        if (found == offered.end()) {
            continue;
        }
        bool ownStaysOffered = false;
        for (std::size_t p : found->second) {
            if (p == f) {
                ownStaysOffered = true;
                continue;
            }
            const auto number = numbers.next();
            if (!number) {
                return pairs;
            }
            pairs.push_back({*number, f, p});
            queue[p].given = true;
            queue[f].served = true;
        }
        found->second.assign(ownStaysOffered ? 1 : 0, f);
    }
    return pairs;
}

// Rewrites the two flags of the clients the run gave any, by identity and in record order,
// so the file's pages are met in order: only the flags, as a whole record would rewrite
// every key of the client file.
int writeFlags(MatchingRun& run, store::ThreadState& state, const std::vector<Client>& queue) {
    static const int flags[] = {Base::declaration().fieldIndex("IND"),
                                Base::declaration().fieldIndex("SDIND")};
    std::vector<const Client*> changed;
    for (const Client& client : queue) {
        if (client.served || client.given) {
            changed.push_back(&client);
        }
    }
    std::sort(changed.begin(), changed.end(),
              [](const Client* a, const Client* b) { return a->identity < b->identity; });
    driver::File& base = state.file(FileId::Base);
    for (const Client* client : changed) {
        state.BAS.IND = client->served ? 1 : client->record.IND;
        state.BAS.SDIND = client->given ? 1 : client->record.SDIND;
        // the client as this run read it: its old flags need no second read for the log
        base.rewriteFieldsOf(client->identity, flags, client->record);
        if (!state.error().ok()) {
            // 35: the client is gone since the queue was read
            return run.fail(state.error().code == driver::RecordNotFound ? Message::RecordRetrievalError
                                                                         : Message::UpdateOperationError,
                            FileId::Base);
        }
    }
    return 0;
}

} // namespace

int MatchPairs(store::ThreadState& state) {
    MatchCounts counts;
    return MatchPairs(state, counts);
}

int MatchPairs(store::ThreadState& state, MatchCounts& counts) {
    counts = {};
    MatchingRun run(state, "MatchPairs", {FileId::Base, FileId::Podbor});
    if (!run.begin()) {
        return 1;
    }

    driver::File& pairFile = state.file(FileId::Podbor);
    PairNumbers numbers;
    run.scanQuickly(pairFile, {"N"});
    pairFile.setKeyOrder(Podbor::N_KEY);
    while (run.next(pairFile)) {
        numbers.take(state.POD.N.units());
    }
    if (run.readFailed()) {
        return run.fail(Message::RecordRetrievalError, FileId::Podbor);
    }

    driver::File& base = state.file(FileId::Base);
    std::vector<Client> queue;
    // what the hand-out decides on and the pairs copy
    run.scanQuickly(base, {"NUM",    "DATA",     "NUMK",     "NOM",     "PRENOM",   "PAPA",  "PLOB",
                           "CENAM2", "KOLKOM",   "ETAG",     "REGION",  "SDKOLKOM", "SDETAG", "SDREGION",
                           "SDCENAM2", "SDSUM",  "SDPLOB",   "IND",     "SDIND",    "NOW"});
    base.setKeyOrder(Base::PODBOR_KEY);
    while (run.nextFitting(base)) {
        queue.push_back({state.BAS, base.identity()});
    }
    if (run.readFailed()) {
        return run.fail(Message::RecordRetrievalError, FileId::Base);
    }

    const std::vector<Pair> pairs = matchQueue(queue, numbers);

    if (writeFlags(run, state, queue) != 0) {
        return 1;
    }
    for (const Pair& pair : pairs) {
        fillPair(state.POD, pair.number, queue[pair.first].record, queue[pair.second].record);
        pairFile.add();
        if (!state.error().ok()) {
            return run.fail(Message::RecordInsertError, FileId::Podbor);
        }
    }
    const int result = run.commit();
    if (result == 0) {
        counts.added = pairs.size();
        counts.leftOut = run.leftOut();
    }
    return result;
}

} // namespace fund::queue
