/*
 * Tests of the run that offers new housing: each test fills a temporary working directory with
 * clients and buildings, calls MatchNewHousing on the open state and compares the variant file
 * with an expected list. The lists are compared in record order, so they check the order of
 * writing as well as the content. The fixture's state is shared by all steps of one test, so
 * records added or edited earlier stay visible to later runs. Some tests change the data files by
 * SQL to plant values the record layout cannot hold, and one works out its expected result by
 * reading the queue key itself.
 */
#include "queue/MatchNewHousing.h"

#include "MatchingFixture.h"
#include "platform/driver/File.h"

using namespace fund;
using namespace fund::testing;
using queue::MatchNewHousing;
using store::Base;
using Variants = std::vector<std::pair<int, std::string>>;

namespace {

class MatchNewHousingTest : public MatchingTest {
protected:
    // A client who wants new housing only.
    static Base newHousingClient(int number, std::int64_t credit, Housing wants) {
        Base c = client(number, credit, wants);
        // The run takes 1 only: ClientsOutsideTheRunGetNothing checks that clients with 0 and 2
        // get no variant.
        c.NOW = 1;
        return c;
    }
};

// Client 2 comes first because its credit of 100 sorts before 200. Only buildings 1 and 6 fit both
// clients. Building 6 has one apartment left and is still offered twice: the free count must be
// above zero but is not used up by an offer.
TEST_F(MatchNewHousingTest, ClientsInQueueOrderGetEveryFittingBuildingInRecordOrder) {
    add(newHousingClient(1, 200, {3, 5, "Центр"}));
    add(newHousingClient(2, 100, {3, 5, "Центр"}));
    add(building("Дом 1", "Центр", 5, 3, 2));
    add(building("Дом 2", "Центр", 4, 3, 2)); // another floor
    add(building("Дом 3", "центр", 5, 3, 2)); // district in another case
    add(building("Дом 4", "Центр", 5, 3, 0)); // built, none left
    add(building("Дом 5", "Центр", 5, 2, 2)); // other room count
    add(building("Дом 6", "Центр", 5, 3, 1));
    // Taken before the run, so that the comparison below covers every client and building record
    // and not just the ones matched.
    const MatchingData before = MatchingData::read(*state);

    ASSERT_EQ(MatchNewHousing(*state), 0);
    EXPECT_EQ(variants(), (Variants{{2, "Дом 1"}, {2, "Дом 6"}, {1, "Дом 1"}, {1, "Дом 6"}}));
    const MatchingData after = MatchingData::read(*state);
    // A variant carries the building's address and price along with its name.
    EXPECT_EQ(after.variants[0].ADRES.utf8(), "ул. Дом 1");
    EXPECT_EQ(after.variants[0].CENAM2.units(), 150);
    // no client and no building changes
    EXPECT_TRUE(after.clients == before.clients);
    EXPECT_TRUE(after.buildings == before.buildings);
    EXPECT_TRUE(messages.shown().empty());
}

// 259 - 256 = 3 and 261 - 256 = 5, so a read that cut the values to a byte would match both edited
// records. Without them, client 1 and the first building make the only pair.
TEST_F(MatchNewHousingTest, RecordsWithValuesTheirLayoutCannotHoldAreLeftOutAndCounted) {
    add(newHousingClient(1, 200, {3, 5, "Центр"}));
    add(newHousingClient(2, 100, {3, 5, "Центр"}));
    add(building("Дом 1", "Центр", 5, 3, 2));
    add(building("Дом 2", "Центр", 5, 3, 2));
    // as bytes they would read 3 rooms and floor 5, and match
    handEdit("BASE.db", "UPDATE Base SET KOLKOM = 259 WHERE NUM = 2");
    handEdit("NOVOE.db", "UPDATE Novoe SET ETAG = 261 WHERE NASVANIE = 'Дом 2'");
    queue::MatchCounts counts;
    ASSERT_EQ(MatchNewHousing(*state, counts), 0);
    EXPECT_EQ(variants(), (Variants{{1, "Дом 1"}}));
    EXPECT_EQ(counts.added, 1u);
    // One client and one building: the count covers both files.
    EXPECT_EQ(counts.leftOut, 2u);
}

// The run reads the queue as one sorted pass that hands on only those who want new housing
// and those holding a value the read refuses: it must offer and count what a run reading the
// queue key through would. (A key value of another storage class is left out: the key order
// itself loses its place after one.)
TEST_F(MatchNewHousingTest, ClientsWithValuesTheirLayoutCannotHoldOrHeldUnsavedGetWhatTheQueueOrderGives) {
    struct Case {
        const char* what;
        const char* sql;
    };
    // clients 3, 6, 9 and 12 do not want new housing: a read that tested NOW alone would pass them over
    const Case cases[] = {
        {"no edit", ""},
        {"NOW a text that reads as 1", "UPDATE Base SET NOW = '1 by hand' WHERE NUM = 3"},
        {"NOW a REAL that reads as 1", "UPDATE Base SET NOW = 1.5 WHERE NUM = 6"},
        {"NOW beyond a byte", "UPDATE Base SET NOW = 257 WHERE NUM = 9"},
        {"a read field beyond a byte", "UPDATE Base SET KOLKOM = 259 WHERE NUM = 12"},
        {"a read text too long", "UPDATE Base SET REGION = 'Центр, дальний край города' WHERE NUM = 6"},
        {"a read text outside the code page", "UPDATE Base SET REGION = 'Центр ☃' WHERE NUM = 3"},
        {"a key decimal beyond its digits", "UPDATE Base SET KREDIT = 12345678 WHERE NUM = 9"},
        {"a key byte beyond a byte", "UPDATE Base SET SOCIAL = 300 WHERE NUM = 12"},
        {"the descending key byte beyond a byte", "UPDATE Base SET SD = 256 WHERE NUM = 3"},
    };
    add(building("Дом 1", "Центр", 5, 3, 2));
    // Each case starts with empty client and variant files, while the one building, added before
    // the loop, serves them all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handEdit("BASE.db", "DELETE FROM Base");
        handEdit("VARIANT.db", "DELETE FROM Variant");
        for (int number = 1; number <= 12; ++number) {
            // Credits run 0, 100, 200, 300 by number % 4, three clients to each. Clients 1, 5 and
            // 9 share 100, for example, so their order rests on the rest of the key.
            Base wants = newHousingClient(number, 100 * (number % 4), {3, 5, "Центр"});
            wants.NOW = number % 3 == 0 ? 0 : 1;
            add(wants);
        }
        if (*c.sql != '\0') {
            handEdit("BASE.db", c.sql);
        }
        // another station's form holds a client it has not saved
        store::ThreadState other(dir.path());
        // This second state stays alive until the end of the case, so client 50 is still held
        // unsaved while the key is read and while the run works. Its wishes fit the building, so
        // whether the key read meets it shows in the expected list.
        store::ProcedureFiles otherFiles(other, store::Procedure::BrowseBase);
        other.BAS = newHousingClient(50, 100, {3, 5, "Центр"});
        other.file(store::FileId::Base).addUnsaved();
        ASSERT_TRUE(other.error().ok());

        // the queue key read through, with the fields the run reads
        driver::File& base = state->file(store::FileId::Base);
        const auto& declaration = base.declaration();
        // These are the fields the loop below tests or stores; a new condition there needs its
        // field added here.
        const int fields[] = {declaration.fieldIndex("NUM"), declaration.fieldIndex("NOW"),
                              declaration.fieldIndex("KOLKOM"), declaration.fieldIndex("ETAG"),
                              declaration.fieldIndex("REGION")};
        base.readFields(fields);
        Variants expected;
        std::size_t leftOut = 0;
        base.setKeyOrder(Base::PODBOR_KEY);
        // The first next() moves to the first record in key order, and the loop ends when next()
        // leaves an error on the state.
        for (base.next(); state->error().ok(); base.next()) {
            const Base& b = state->BAS;
            // Refused values are checked first, so a client is either counted as left out or
            // tested for a match, not both.
            if (!base.unfitValues().empty()) {
                ++leftOut;
            } else if (b.NOW == 1 && b.KOLKOM == 3 && b.ETAG == 5 && b.REGION.utf8() == "Центр") {
                expected.emplace_back(static_cast<int>(b.NUM.units()), "Дом 1");
            }
        }
        // The run below gets the same state and so the same file object; the field list must not
        // stay set on it.
        base.readFields({});

        queue::MatchCounts counts;
        ASSERT_EQ(MatchNewHousing(*state, counts), 0);
        EXPECT_EQ(variants(), expected);
        EXPECT_EQ(counts.leftOut, leftOut);
        EXPECT_EQ(counts.added, expected.size());
    }
}

// Building n has apartments of n rooms only, so each client fits exactly one building, and credits
// of 100 to 500 keep the queue in number order.
TEST_F(MatchNewHousingTest, EveryRoomCountFromOneToFiveIsOffered) {
    for (int rooms = 1; rooms <= 5; ++rooms) {
        add(newHousingClient(rooms, 100 * rooms, {static_cast<store::Byte>(rooms), 5, "Центр"}));
        const std::string name = "Дом " + std::to_string(rooms);
        add(building(name.c_str(), "Центр", 5, rooms, 1));
    }
    ASSERT_EQ(MatchNewHousing(*state), 0);
    EXPECT_EQ(variants(), (Variants{{1, "Дом 1"}, {2, "Дом 2"}, {3, "Дом 3"}, {4, "Дом 4"}, {5, "Дом 5"}}));
}

TEST_F(MatchNewHousingTest, ClientsOutsideTheRunGetNothing) {
    // This building has three apartments free at every room count from 1 to 5, so a client below
    // can miss out only through its own values.
    store::Novoe everything = building("Дом", "Центр", 5, 1, 3);
    for (int rooms = 1; rooms <= 5; ++rooms) {
        *everything.remaining(rooms) = 3;
    }
    add(everything);
    Base notInScheme = newHousingClient(1, 100, {2, 5, "Центр"});
    notInScheme.NOW = 0;
    Base alreadyBooked = newHousingClient(2, 100, {2, 5, "Центр"});
    alreadyBooked.NOW = 2;
    // Credit, SKREDIT and SOCIAL are all zero here, which keeps the client out even though NOW is
    // 1.
    Base outOfQueue = newHousingClient(3, 0, {2, 5, "Центр"});
    outOfQueue.SKREDIT = 0;
    outOfQueue.SOCIAL = 0;
    add(notInScheme);
    add(alreadyBooked);
    add(outOfQueue);
    // 0 and 6 rooms lie just outside the range of 1 to 5 that can be offered.
    add(newHousingClient(4, 100, {0, 5, "Центр"}));
    add(newHousingClient(5, 100, {6, 5, "Центр"}));
    ASSERT_EQ(MatchNewHousing(*state), 0);
    EXPECT_TRUE(variants().empty());
}

// The client would qualify, but with no building to offer the run still returns 0.
TEST_F(MatchNewHousingTest, EmptyBuildingFileWritesNothing) {
    add(newHousingClient(1, 100, {2, 5, "Центр"}));
    ASSERT_EQ(MatchNewHousing(*state), 0);
    EXPECT_TRUE(variants().empty());
}

TEST_F(MatchNewHousingTest, VariantsTheClientHoldsAreNotAddedAgain) {
    add(newHousingClient(1, 100, {2, 5, "Центр"}));
    add(building("Дом 1", "Центр", 5, 2, 1));
    add(building("Дом 1", "Центр", 5, 2, 4)); // the same building entered twice
    const store::Novoe second = building("Дом 2", "Центр", 5, 2, 1);
    add(second);
    // Clearing the record first keeps values from an earlier record out of the fields not set
    // here.
    state->VAR.clear();
    state->VAR.NUM = 1;
    state->VAR.NASVANIE = second.NASVANIE;
    state->VAR.ADRES = second.ADRES;
    state->VAR.CENAM2 = second.CENAM2;
    state->file(store::FileId::Variant).add();
    ASSERT_TRUE(state->error().ok());

    ASSERT_EQ(MatchNewHousing(*state), 0);
    // The held variant keeps its place at the front and is not repeated. The two records of
    // building 1 differ only in apartments left, 1 and 4, and give one variant.
    EXPECT_EQ(variants(), (Variants{{1, "Дом 2"}, {1, "Дом 1"}}));
    ASSERT_EQ(MatchNewHousing(*state), 0);
    EXPECT_EQ(variants().size(), 2U);

    // the same building at another price is another variant
    store::Novoe dearer = building("Дом 2", "Центр", 5, 2, 1);
    // Name and address stay the same, so the price alone makes this a new variant, written after
    // the two already there.
    dearer.CENAM2 = 200;
    add(dearer);
    ASSERT_EQ(MatchNewHousing(*state), 0);
    EXPECT_EQ(variants(), (Variants{{1, "Дом 2"}, {1, "Дом 1"}, {1, "Дом 2"}}));
}

TEST_F(MatchNewHousingTest, OpensBuildingsAndVariantsForItsDurationWhenClosed) {
    add(newHousingClient(1, 100, {2, 5, "Центр"}));
    add(building("Дом 1", "Центр", 5, 2, 1));
    // The records above need the files open, so the fixture's set is closed only now. Just the
    // client file is reopened, which leaves the run to open the other two and close them again.
    files.reset();
    const store::FileId base[] = {store::FileId::Base};
    store::ProcedureFiles onlyBase(*state, base);

    ASSERT_EQ(MatchNewHousing(*state), 0);
    EXPECT_EQ(state->openCount(store::FileId::Novoe), 0);
    EXPECT_EQ(state->openCount(store::FileId::Variant), 0);
    EXPECT_FALSE(state->file(store::FileId::Variant).isOpen());
    // variants() reads the file, so it has to be opened again first.
    store::FileUse variantsFile(*state, store::FileId::Variant);
    EXPECT_EQ(variants(), (Variants{{1, "Дом 1"}}));
}

} // namespace
