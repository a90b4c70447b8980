/*
 * Checks how MatchPairs brings together clients who want an apartment with clients who hand over a
 * matching one. Tests write clients with a wish and an offer, call the run, and read back pairs as
 * tuples of pair number, served client and client whose apartment is offered. The run also leaves
 * its mark on the clients: IND becomes 1 for one who was served, SDIND for one whose apartment was
 * given to somebody, and later runs pass over both. Clients are served in queue order, which the
 * credit passed to client() decides here, the lowest first.
 */
#include "queue/MatchPairs.h"

#include "MatchingFixture.h"

#include <numeric>

using namespace fund;
using namespace fund::testing;
using queue::MatchPairs;
using store::Base;
using Pairs = std::vector<std::tuple<int, int, int>>;

namespace {

// Room count, floor and district. The two constants differ in all three, so a client with one as
// wish and the other as offer never matches itself.
const Housing twoRoomsCentre{2, 3, "Центр"};
const Housing oneRoomNorth{1, 5, "Север"};

class MatchPairsTest : public MatchingTest {};

TEST_F(MatchPairsTest, EmptyClientFileWritesNothing) {
    EXPECT_EQ(MatchPairs(*state), 0);
    EXPECT_TRUE(pairs().empty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(MatchPairsTest, AClientWithAValueItsLayoutCannotHoldIsLeftOutAndCounted) {
    add(client(1, 100, twoRoomsCentre, oneRoomNorth));
    add(client(2, 200, oneRoomNorth, twoRoomsCentre));
    handEdit("BASE.db", "UPDATE Base SET SDKOLKOM = 258 WHERE NUM = 2"); // as a byte: 2 rooms
    queue::MatchCounts counts;
    ASSERT_EQ(MatchPairs(*state, counts), 0);
    // The whole client drops out, not just its offer: client 2 is not served either, though client
    // 1 hands over exactly what it wants.
    EXPECT_TRUE(pairs().empty());
    EXPECT_EQ(counts.added, 0u);
    EXPECT_EQ(counts.leftOut, 1u);
}

TEST_F(MatchPairsTest, TwoClientsWhoSwapApartmentsMakeTwoPairsWithTheirFieldsCopied) {
    Base a = client(1, 100, twoRoomsCentre, oneRoomNorth);
    ASSERT_TRUE(a.NUMK.setUtf8("  12-А/3")); // not a number: copied as text all the same
    a.PLOB = *numbers::Decimal::parse("54.30");
    a.DATA = dates::Date::fromDayNumber(80000);
    Base b = client(2, 200, oneRoomNorth, twoRoomsCentre);
    ASSERT_TRUE(b.NUMK.setUtf8("7"));
    b.SDSUM = 1234567;
    b.SDCENAM2 = 480;
    add(a);
    add(b);

    state->BAS = clientNumbered(1); // the client list's highlighted client
    // Both wishes are met by the other's offer, so the run makes one pair in each direction: pair
    // 1 serves client 1 and pair 2 serves client 2.
    ASSERT_EQ(MatchPairs(*state), 0);
    EXPECT_EQ(pairs(), (Pairs{{1, 1, 2}, {2, 2, 1}}));
    for (int n : {1, 2}) {
        const Base c = clientNumbered(n);
        EXPECT_EQ(c.IND, 1) << n;
        EXPECT_EQ(c.SDIND, 1) << n;
    }

    // Fields ending in 1 come from the served client and those ending in 2 from the one handing
    // over. Client 1 is the served one in this first pair, so SDREGION2 is the district client 2
    // gives up.
    const store::Podbor first = MatchingData::readPairs(*state).at(0);
    EXPECT_EQ(first.NUMK1, a.NUMK);
    EXPECT_EQ(first.NUMK2, b.NUMK);
    EXPECT_EQ(first.NOM1, a.NOM);
    EXPECT_EQ(first.NOM2, b.NOM);
    EXPECT_EQ(first.DATA1, a.DATA);
    EXPECT_EQ(first.PLOB1, a.PLOB);
    EXPECT_EQ(first.REGION1.utf8(), "Центр");
    EXPECT_EQ(first.SDREGION2.utf8(), "Центр");
    EXPECT_EQ(first.SDKOLKOM1, 1);
    EXPECT_EQ(first.SDSUM2, b.SDSUM);
    EXPECT_EQ(first.SDCENAM22, b.SDCENAM2);

    // a second run offers nothing new
    ASSERT_EQ(MatchPairs(*state), 0);
    EXPECT_EQ(pairs().size(), 2U);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(MatchPairsTest, BuffersAreGivenBackWithTheHighlightedClientReread) {
    add(client(1, 100, twoRoomsCentre, oneRoomNorth));
    add(client(2, 200, oneRoomNorth, twoRoomsCentre));
    state->BAS = clientNumbered(2);
    state->POD.clear();
    state->POD.N = 77;
    ASSERT_EQ(MatchPairs(*state), 0);
    // BAS still shows client 2, but with the flags the run has just written. An old copy put back
    // would show 0 here, and a later rewrite from it would undo the marks. POD is simply restored
    // as it was.
    EXPECT_EQ(state->BAS.NUM.units(), 2);
    EXPECT_EQ(state->BAS.IND, 1);
    EXPECT_EQ(state->BAS.SDIND, 1);
    EXPECT_EQ(state->POD.N.units(), 77);
}

TEST_F(MatchPairsTest, EarliestWaitingClientTakesEveryFittingApartment) {
    add(client(10, 50, oneRoomNorth, twoRoomsCentre)); // before the first member in the queue
    add(client(11, 100, twoRoomsCentre));
    add(client(12, 150, twoRoomsCentre)); // wants the same, comes later: gets nothing
    for (int n = 13; n <= 15; ++n) {
        // Nobody hands over four rooms in Юг, so clients 13 to 15 take part only through their
        // offers. Their credits of 1300 to 1500 put them in the queue in number order.
        add(client(n, 100 * n, {4, 1, "Юг"}, twoRoomsCentre));
    }
    ASSERT_EQ(MatchPairs(*state), 0);
    // Client 11 takes all four offers, including that of client 10, who stands before it in the
    // queue. Nothing is left for client 12.
    EXPECT_EQ(pairs(), (Pairs{{1, 11, 10}, {2, 11, 13}, {3, 11, 14}, {4, 11, 15}}));
    for (int n : {10, 13, 14, 15}) {
        EXPECT_EQ(clientNumbered(n).SDIND, 1) << n;
    }
    EXPECT_EQ(clientNumbered(11).IND, 1);
    EXPECT_EQ(clientNumbered(12).IND, 0);
}

class NewHousingClientInPairs : public MatchPairsTest, public ::testing::WithParamInterface<int> {};

TEST_P(NewHousingClientInPairs, IsNeverServedButItsApartmentIsOffered) {
    Base wantsNewHousing = client(1, 100, twoRoomsCentre, oneRoomNorth);
    wantsNewHousing.NOW = static_cast<store::Byte>(GetParam());
    add(wantsNewHousing);
    add(client(2, 200, oneRoomNorth, twoRoomsCentre));
    ASSERT_EQ(MatchPairs(*state), 0);
    // The two clients would swap if NOW were 0. Here only client 2 is served, with the apartment
    // of client 1, and its own apartment stays unassigned.
    EXPECT_EQ(pairs(), (Pairs{{1, 2, 1}}));
    EXPECT_EQ(clientNumbered(1).IND, 0);
    EXPECT_EQ(clientNumbered(1).SDIND, 1);
    EXPECT_EQ(clientNumbered(2).SDIND, 0);
}

INSTANTIATE_TEST_SUITE_P(NowOneAndTwo, NewHousingClientInPairs, ::testing::Values(1, 2));

TEST_F(MatchPairsTest, ClientOutOfTheQueueOrderIsNeitherServedNorOffered) {
    Base outside = client(1, 0, twoRoomsCentre, oneRoomNorth);
    // With the credit of 0 passed above, these zeroes take the client out of the queue order.
    // Client 2 hands over just what it wants, and the other way round, so nothing else prevents a
    // pair.
    outside.SKREDIT = 0;
    outside.SOCIAL = 0;
    outside.SD = 0;
    add(outside);
    add(client(2, 200, oneRoomNorth, twoRoomsCentre));
    ASSERT_EQ(MatchPairs(*state), 0);
    EXPECT_TRUE(pairs().empty());
    EXPECT_EQ(clientNumbered(1).SDIND, 0);
    EXPECT_EQ(clientNumbered(2).SDIND, 0);
}

TEST_F(MatchPairsTest, ClientIsNeverPairedWithItselfAndItsApartmentStaysOffered) {
    add(client(1, 100, twoRoomsCentre, twoRoomsCentre));
    add(client(2, 200, twoRoomsCentre));
    add(client(3, 300, {4, 1, "Юг"}, twoRoomsCentre));
    ASSERT_EQ(MatchPairs(*state), 0);
    // Client 1 skips its own apartment, although it fits, and takes that of client 3. Its own is
    // then still free for client 2, who comes next.
    EXPECT_EQ(pairs(), (Pairs{{1, 1, 3}, {2, 2, 1}}));
    EXPECT_EQ(clientNumbered(1).IND, 1);
    EXPECT_EQ(clientNumbered(1).SDIND, 1);
    EXPECT_EQ(clientNumbered(2).IND, 1);
}

TEST_F(MatchPairsTest, OnlyCompleteWishesAreServed) {
    const Housing incomplete[] = {{0, 0, ""}, {2, 0, "Центр"}, {0, 3, "Центр"}, {2, 3, ""}};
    int number = 1;
    for (const Housing& h : incomplete) {
        add(client(number++, 100, h, {4, 1, "Юг"}));
        // The offer equals the incomplete wish in every field, so only the missing value can
        // prevent the pair. Floor 2 here against floor 1 above keeps the two complete halves from
        // matching each other.
        add(client(number++, 200, {4, 2, "Юг"}, h)); // hands over exactly that
    }
    ASSERT_EQ(MatchPairs(*state), 0);
    EXPECT_TRUE(pairs().empty());
}

TEST_F(MatchPairsTest, DistrictsCompareWithLetterCaseAndLeadingBlanks) {
    add(client(1, 100, twoRoomsCentre));
    add(client(2, 200, {}, {2, 3, "центр"}));
    add(client(3, 300, {}, {2, 3, "ЦЕНТР"}));
    add(client(4, 400, {}, {2, 3, " Центр"}));
    add(client(5, 500, {}, {2, 3, "Центр   "})); // trailing blanks do not count
    ASSERT_EQ(MatchPairs(*state), 0);
    EXPECT_EQ(pairs(), (Pairs{{1, 1, 5}}));
}

TEST_F(MatchPairsTest, ClientWithoutPartnerIsServedByALaterRun) {
    add(client(1, 100, twoRoomsCentre));
    ASSERT_EQ(MatchPairs(*state), 0);
    EXPECT_TRUE(pairs().empty());
    EXPECT_EQ(clientNumbered(1).IND, 0);

    add(client(2, 200, {}, twoRoomsCentre));
    ASSERT_EQ(MatchPairs(*state), 0);
    EXPECT_EQ(pairs(), (Pairs{{1, 1, 2}}));
    EXPECT_EQ(clientNumbered(1).IND, 1);
}

TEST_F(MatchPairsTest, PairNumbersPassOverTakenOnesAndGoBeyond255) {
    for (int n : {1, 2, 4, 300}) {
        addPair(n);
    }
    MatchingData data;
    data.clients.push_back(client(1, 100, twoRoomsCentre));
    for (int n = 2; n <= 301; ++n) {
        // Credits of 102 to 401 rise with the client number, so the 300 offers are taken in number
        // order, all by client 1, whose credit is 100.
        data.clients.push_back(client(n, 100 + n, {}, twoRoomsCentre));
    }
    // Written without `replace`, so the four pairs added above stay in the file and keep their
    // numbers taken.
    data.write(*state);
    ASSERT_EQ(MatchPairs(*state), 0);

    const Pairs made = pairs();
    ASSERT_EQ(made.size(), 4U + 300U);
    std::vector<int> expected;
    // Lists the first 300 free numbers: 3, then 5 to 299, then 301 to 304.
    for (int n = 1; expected.size() < 300; ++n) {
        if (n != 1 && n != 2 && n != 4 && n != 300) {
            expected.push_back(n);
        }
    }
    for (std::size_t i = 0; i < 300; ++i) {
        // The new pairs follow the four old ones in record order, hence the offset of 4. Offers
        // start at client 2, hence i + 2.
        EXPECT_EQ(std::get<0>(made[4 + i]), expected[i]);
        EXPECT_EQ(std::get<2>(made[4 + i]), static_cast<int>(i) + 2);
    }
}

TEST_F(MatchPairsTest, RunEndsBeforeThePairForWhichNoNumberIsLeft) {
    MatchingData data;
    // Leaves 99998 and 99999 as the only free numbers, while client 1 alone has three fitting
    // offers.
    for (int n = 1; n <= 99997; ++n) {
        data.pairs.emplace_back().N = n;
    }
    data.clients = {client(1, 100, twoRoomsCentre),     client(2, 110, {}, twoRoomsCentre),
                    client(3, 120, {}, twoRoomsCentre), client(4, 130, {}, twoRoomsCentre),
                    client(5, 140, oneRoomNorth),       client(6, 150, {}, oneRoomNorth)};
    data.write(*state);
    // Running out of numbers is no failure: the run returns 0 and keeps the two pairs it could
    // number.
    ASSERT_EQ(MatchPairs(*state), 0);

    driver::File& pairFile = state->file(store::FileId::Podbor);
    EXPECT_EQ(pairFile.records(), 99999);
    for (const auto& [number, first, second] : Pairs{{99998, 1, 2}, {99999, 1, 3}}) {
        state->POD.clear();
        // Looks the two new pairs up by their key instead of reading all 99999 records back.
        state->POD.N = number;
        pairFile.get(store::Podbor::N_KEY);
        ASSERT_TRUE(state->error().ok()) << number;
        EXPECT_EQ(state->POD.NUM1.units(), first);
        EXPECT_EQ(state->POD.NUM2.units(), second);
    }
    EXPECT_EQ(clientNumbered(1).IND, 1);
    EXPECT_EQ(clientNumbered(4).SDIND, 0);
    // Client 6 hands over what client 5 wants, but the run ended at client 1, so neither is
    // marked.
    EXPECT_EQ(clientNumbered(5).IND, 0);
    EXPECT_EQ(clientNumbered(6).SDIND, 0);
}

} // namespace
