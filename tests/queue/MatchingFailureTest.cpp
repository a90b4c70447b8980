/*
 * Makes a driver call fail in the middle of a matching run and checks that the run returns 1,
 * shows one message, and leaves files and client buffer as they were. A table of FaultCase rows
 * says which run to start and which call fails; the parameterised test applies a row to one fixed
 * set of records, then repeats the run without the fault. The last test gets its failure from a
 * second process that holds the files in a transaction. Both compare the whole contents of the
 * four files before and after the run.
 */
#include "ChildProcess.h"
#include "MatchingFixture.h"
#include "platform/driver/Connection.h"
#include "platform/driver/FaultInjection.h"
#include "queue/MatchNewHousing.h"
#include "queue/MatchPairs.h"

#include <array>
#include <chrono>
#include <thread>

using namespace fund;
using namespace fund::testing;
using driver::Operation;
using store::Base;

namespace {

// One row makes the nth call of `operation` during `run` fail with `code`, and gives the title and
// a part of the text that the message must show. For example, PairsQueueReadFails uses the fifth
// Next: three go to Podbor (two pairs and the end), so the fifth reads the second client.
struct FaultCase {
    const char* name;
    // The type of this pointer selects the overloads of MatchPairs and MatchNewHousing that take
    // no counts.
    int (*run)(store::ThreadState&);
    Operation operation;
    int nth;
    int code;
    const char* title;
    const char* textPart; // of the message shown
};

// GoogleTest prints the parameter of a failing test through this operator, so the case name
// appears and not the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
    return out << c.name;
}

// Calls, in the order the runs make them: pairs read Podbor (2 pairs, then its end), then Base
// (5 clients, then its end), then the flags of Base by identity; new housing reads Novoe (1 building, then its end), Variant
// (empty), then Base.
const FaultCase faultCases[] = {
    {"PairsCannotBegin", queue::MatchPairs, Operation::BeginTransaction, 1, 32, "Transaction Framing Error",
     "update transaction on Base"},
    {"PairsPairReadFails", queue::MatchPairs, Operation::Next, 1, 90, "Record Retrieval Error",
     "(10)) attempting to access a record from the Podbor file"},
    {"PairsQueueReadFails", queue::MatchPairs, Operation::Next, 5, 90, "Record Retrieval Error",
     "the Base file"},
    {"PairsClientGone", queue::MatchPairs, Operation::Rewrite, 2, 35, "Record Retrieval Error", "the Base file"},
    {"PairsFirstRewriteFails", queue::MatchPairs, Operation::Rewrite, 1, 90, "Update Operation Error",
     "Cause: Base"},
    {"PairsLastRewriteFails", queue::MatchPairs, Operation::Rewrite, 3, 90, "Update Operation Error",
     "Cause: Base"},
    {"PairsFirstAddFails", queue::MatchPairs, Operation::Add, 1, 90, "Record Insert Error",
     "(injected) (10)"},
    {"PairsDuplicatePairNumber", queue::MatchPairs, Operation::Add, 2, 40, "Record Insert Error",
     "Creates Duplicate Key (40)"},
    {"PairsCommitFails", queue::MatchPairs, Operation::Commit, 1, 90, "Update Operation Error",
     "Cause: Base"},
    {"HousingCannotBegin", queue::MatchNewHousing, Operation::BeginTransaction, 1, 32,
     "Transaction Framing Error", "update transaction on Variant"},
    {"HousingBuildingReadFails", queue::MatchNewHousing, Operation::Next, 1, 90, "Record Retrieval Error",
     "the Novoe file"},
    {"HousingVariantReadFails", queue::MatchNewHousing, Operation::Next, 3, 90, "Record Retrieval Error",
     "the Variant file"},
    {"HousingQueueReadFails", queue::MatchNewHousing, Operation::Next, 5, 90, "Record Retrieval Error",
     "the Base file"},
    {"HousingSecondAddFails", queue::MatchNewHousing, Operation::Add, 2, 90, "Record Insert Error", "(10)"},
    {"HousingCommitFails", queue::MatchNewHousing, Operation::Commit, 1, 90, "Update Operation Error",
     "Cause: Variant"},
};

class MatchingFailureTest : public MatchingTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // The nth values in the table depend on these records: another client, pair or building here
    // moves the call at which a fault strikes.
    void SetUp() override {
        // three pairs and their four flags to write; two variants
        add(client(1, 100, {2, 3, "Центр"}, {1, 5, "Север"}));
        add(client(2, 200, {1, 5, "Север"}, {2, 3, "Центр"}));
        // Hands over the same apartment as client 1, so client 2 gets two pairs. With the pair for
        // client 1 that makes three, and clients 1 to 3 are all rewritten.
        add(client(3, 300, {4, 1, "Юг"}, {1, 5, "Север"}));
        for (int n : {4, 5}) {
            Base wantsNew = client(n, 400, {2, 3, "Центр"});
            wantsNew.NOW = 1;
            add(wantsNew);
        }
        // One apartment is left, yet clients 4 and 5 both get it as a variant.
        // HousingSecondAddFails needs that second add.
        add(building("Дом", "Центр", 3, 2, 1));
        addPair(1);
        addPair(2);
    }
};

TEST_P(MatchingFailureTest, LeavesTheFilesAsBeforeAndSaysWhy) {
    const FaultCase& c = GetParam();
    const MatchingData before = MatchingData::read(*state);
    // Comes after the read above, which runs the whole Base file through this same buffer.
    state->BAS = clientNumbered(2);
    const Base highlighted = state->BAS;

    // Injected only now, so that the calls made by the set-up and by the reading above do not
    // count towards nth.
    driver::injectFault(state->connection(), c.operation, c.nth, c.code);
    EXPECT_EQ(c.run(*state), 1);
    // Needed before the files are read again: a fault still waiting could strike the test's own
    // calls.
    driver::clearFaults(state->connection());

    EXPECT_FALSE(state->connection().inTransaction());
    // Stops the test unless exactly one message was shown, which also makes the access to element
    // 0 below valid.
    ASSERT_EQ(titlesShown(), std::vector<std::string>{c.title});
    EXPECT_NE(messages.shown()[0].text.find(c.textPart), std::string::npos) << messages.shown()[0].text;
    EXPECT_TRUE(state->BAS == highlighted);
    const MatchingData after = MatchingData::read(*state);
    EXPECT_TRUE(after == before) << firstDifference(after, before);

    // the fault was passing: the next run does the work
    EXPECT_EQ(c.run(*state), 0);
    // The second run must change something. Otherwise the unchanged files above would prove
    // nothing, as the run might have had no work at all.
    EXPECT_FALSE(MatchingData::read(*state) == before);
}

INSTANTIATE_TEST_SUITE_P(Faults, MatchingFailureTest, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another station holding the files: the run waits its two seconds, then gives up.
TEST_F(MatchingTest, RunGivesUpWhenAnotherStationHoldsTheFiles) {
    add(client(1, 100, {2, 3, "Центр"}, {1, 5, "Север"}));
    add(client(2, 200, {1, 5, "Север"}, {2, 3, "Центр"}));
    const MatchingData before = MatchingData::read(*state);
    ChildProcess station([&](ChildProcess& self) {
        // The other station needs a ThreadState of its own on the same directory, since the lock
        // has to come from another connection.
        store::ThreadState other(dir.path());
        store::ProcedureFiles otherFiles(other, store::Procedure::BrowseBase);
        std::array<driver::File*, 2> held = {&other.file(store::FileId::Base),
                                             &other.file(store::FileId::Podbor)};
        other.connection().beginTransaction(held, 1);
        if (!other.error().ok()) {
            // Returning without ready() makes waitReady() false in the parent, so the test stops
            // there and does not measure a run that nobody blocks.
            return;
        }
        self.ready();
        // Holds the transaction far longer than the run is willing to wait; the parent ends the
        // process early with kill().
        std::this_thread::sleep_for(std::chrono::seconds(30));
    });
    ASSERT_TRUE(station.waitReady());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue::MatchPairs(*state), 1);
    // The bound lies below the two seconds of waiting, to leave room for timer tolerance, but
    // still shows that the run did not give up at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    station.kill();
    // Waits until the other process has really ended, so that its hold on the files is gone before
    // they are read below.
    station.wait();
    EXPECT_EQ(titlesShown(), std::vector<std::string>{"Transaction Framing Error"});
    EXPECT_TRUE(MatchingData::read(*state) == before);
}

} // namespace
