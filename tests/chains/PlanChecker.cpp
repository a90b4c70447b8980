/*
 * Checks a plan against its input without planning anything itself, and returns the first fault in
 * words, or an empty string when the plan is allowed. The plan is walked link by link, each client
 * being looked up and allowed only once, and the totals gathered on the way are compared with the
 * plan's own figures at the end. Whether a better plan exists is not examined.
 */
#include "PlanChecker.h"

#include <map>
#include <set>

namespace fund::testing {
namespace {

using chains::Candidate;
using chains::Chain;
using chains::Link;

std::string num(std::int64_t n) {
    return std::to_string(n);
}

// Expects link.client to be in clients already; checkPlan looks it up before calling.
std::string checkLink(const std::map<std::int64_t, const Candidate*>& clients, const Chain& chain,
                      std::size_t i) {
    const Link& link = chain.links[i];
    // Neighbours wrap around: of three links, link 0 has link 2 before it and link 2 has link 0
    // after it. At the ends of a chain that is no ring, the wrapped neighbour is not used.
    const Link& before = chain.links[(i + chain.links.size() - 1) % chain.links.size()];
    const Link& after = chain.links[(i + 1) % chain.links.size()];
    const Candidate& c = *clients.at(link.client);
    if (link.receives != c.wish || link.handsOver != c.handed) {
        return "link of " + num(c.number) + " does not show the client's housing";
    }
    const bool head = !chain.ring && i == 0;
    if (head) {
        if (link.from != 0 || !chains::takesNewHousing(c)) {
            return "chain of " + num(c.number) + " does not start with a new apartment for a new-housing client";
        }
    } else {
        if (link.from != before.client || before.to != link.client) {
            return "links of " + num(before.client) + " and " + num(link.client) + " do not join";
        }
        if (!chains::waits(c)) {
            return "client " + num(c.number) + " receives a handed-over apartment without waiting for one";
        }
        const Candidate& giver = *clients.at(link.from);
        if (!giver.handed || *giver.handed != c.wish) {
            return "client " + num(c.number) + " receives an apartment that does not fit";
        }
        if (giver.number == c.number) {
            return "client " + num(c.number) + " moves into their own apartment";
        }
    }
    const bool last = !chain.ring && i + 1 == chain.links.size();
    // The last client of a chain names no receiver, even with an apartment to hand over; everyone
    // else needs an apartment to hand over and the next link's client as receiver.
    if (last ? link.to != 0 : (link.to != after.client || !c.handed)) {
        return "client " + num(c.number) + " does not hand on their apartment as the chain says";
    }
    return {};
}

} // namespace

std::string checkPlan(const chains::PlanInput& input, const chains::Limits& limits, const chains::Plan& plan) {
    std::map<std::int64_t, const Candidate*> clients;
    for (const Candidate& c : input.clients) {
        clients[c.number] = &c;
    }
    std::set<std::int64_t> housed;
    int count = 0;
    std::int64_t positions = 0;
    int chainsCount = 0;
    int left = 0;
    std::map<std::pair<std::size_t, chains::Housing>, int> newTaken;
    for (const Chain& chain : plan.chains) {
        const std::size_t n = chain.links.size();
        if (n == 0) {
            return "an empty chain";
        }
        // A ring of one would be a client moving into their own apartment, so a ring needs two; a
        // chain may be a single link.
        if (chain.ring ? (n < 2 || static_cast<int>(n) > limits.ringClients)
                       : static_cast<int>(n) > limits.chainMoves) {
            return "a " + std::string(chain.ring ? "ring" : "chain") + " of " + num(static_cast<std::int64_t>(n)) +
                   " beyond the limits";
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Link& link = chain.links[i];
            // The set spans the whole plan, so a client appearing in two chains is caught as well
            // as one repeated within a chain.
            if (!clients.count(link.client) || !housed.insert(link.client).second) {
                return "client " + num(link.client) + " unknown or housed twice";
            }
            if (std::string fault = checkLink(clients, chain, i); !fault.empty()) {
                return fault;
            }
            ++count;
            positions += clients.at(link.client)->position;
        }
        if (!chain.ring) {
            ++chainsCount;
            // Several chains may start in the same building, so what they take is summed per
            // building and housing before being compared with the stock.
            ++newTaken[{chain.links.front().building, chain.links.front().receives}];
            left += chain.links.back().handsOver ? 1 : 0;
        }
    }
    for (const auto& [where, taken] : newTaken) {
        int free = 0;
        for (const chains::FreeApartments& f : input.free) {
            free += f.building == where.first && f.housing == where.second ? f.count : 0;
        }
        if (taken > free) {
            return "building " + num(static_cast<std::int64_t>(where.first)) + " gives more new apartments than it has";
        }
    }
    if (count != plan.housed || positions != plan.positionSum || chainsCount != plan.newApartments ||
        left != plan.leftToFund) {
        return "the plan's figures do not add up";
    }
    return {};
}

} // namespace fund::testing
