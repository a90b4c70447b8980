/*
 * Checks what the change log holds after records are added, rewritten or deleted, whether by a
 * form, a matching run, a booking or a transaction that is undone. Each test acts on one thread
 * state and then reads the log back through a second one, so it compares what reached the files
 * and not what the writer has in memory. Many tests count the entries first and look only at those
 * written later, so a step that logs one entry more or fewer shifts the counts used further down.
 */
#include "store/ChangeLog.h"

#include "BookingFixture.h"
#include "JournalFixture.h"
#include "TestServer.h"
#include "platform/driver/FaultInjection.h"
#include "platform/driver/File.h"
#include "platform/system/Workstation.h"
#include "queue/MatchPairs.h"
#include "results/Booking.h"
#include "results/DeletePair.h"
#include "store/Guarded.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <set>
#include <utility>
#include <vector>

using namespace fund;
using namespace fund::testing;
using store::Base;
using store::FieldChange;
using store::FileId;

namespace {

// Two clients who name these housings in opposite order are the ones the matching tests below
// expect to be paired.
const Housing twoRoomsCentre{2, 3, "Центр"};
const Housing oneRoomNorth{1, 5, "Север"};

using Changes = std::vector<FieldChange>;

// Adds to the journal fixture the step that goes before the guarded writes: the record is in the
// buffer and watched before the test changes a field of it.
class ChangeLog : public JournalTest {
protected:
    // Reads the client into the buffer as the form does before a change.
    void current(int number) {
        // The buffer has to be filled before watch() is called, and the test's own change comes
        // after both.
        state->BAS = clientNumbered(number);
        state->file(FileId::Base).watch();
    }
};

TEST_F(ChangeLog, FormChangesAreLoggedWithOldAndNewValuesAndQueuePlaces) {
    add(client(1, 200, twoRoomsCentre));
    store::ProcedureFiles form(*state, store::Procedure::UpdateBase);

    state->BAS = client(2, 100, twoRoomsCentre); // ahead of client 1: less credit
    state->file(FileId::Base).add();
    ASSERT_TRUE(state->error().ok());
    auto log = entries();
    // The first entry belongs to client 1, added above, so client 2 is at index 1.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].action, "add");
    EXPECT_EQ(log[1].actor, "UpdateBase");
    EXPECT_EQ(log[1].file, "Base");
    EXPECT_EQ(log[1].num, 2);
    // An add has no old value, so the middle member stays empty; a delete is the mirror case, with
    // the new value empty.
    EXPECT_EQ(log[1].change("KREDIT"), (FieldChange{"KREDIT", "", "100"}));
    EXPECT_EQ(log[1].change("NOM"), (FieldChange{"NOM", "", "Клиент 2"}));
    EXPECT_EQ(log[1].change("PAPA").label, ""); // blank fields of a new record are left out
    EXPECT_EQ(log[1].placeAfter, 1);

    current(2);
    state->BAS.KREDIT = 300; // behind client 1 now
    ASSERT_EQ(store::GuardedRewrite(*state, FileId::Base), 0);
    // Skips the two adds, which leaves the rewrite alone in the list.
    log = entriesSince(2);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].action, "rewrite");
    // The whole list is compared, so a rewrite that also logged an unchanged field would fail
    // here.
    EXPECT_EQ(log[0].changes, (Changes{{"KREDIT", "100", "300"}}));
    // Client 1 has a credit of 200: with 100 client 2 stands first, with 300 second.
    EXPECT_EQ(log[0].placeBefore, 1);
    EXPECT_EQ(log[0].placeAfter, 2);

    current(2);
    ASSERT_EQ(store::GuardedRewrite(*state, FileId::Base), 0);
    // Three entries are the two adds and the one real rewrite.
    EXPECT_EQ(entries().size(), 3u) << "a save that changed nothing is no change";

    // These two adds become entries 4 and 5, which is why the deletion is read with
    // entriesSince(5).
    for (const char* building : {"Заречный", "Северный"}) {
        // Without the clear, the second variant would start from the values left by the first.
        state->VAR.clear();
        state->VAR.NUM = 2;
        ASSERT_TRUE(state->VAR.NASVANIE.setUtf8(building));
        state->file(FileId::Variant).add();
    }
    current(2);
    ASSERT_EQ(store::GuardedDelete(*state, FileId::Base), 0);
    log = entriesSince(5);
    ASSERT_EQ(log.size(), 3u) << "the client's variants go with the client, each logged";
    for (int i : {0, 1}) {
        EXPECT_EQ(log[i].file, "Variant");
        EXPECT_EQ(log[i].action, "delete");
        EXPECT_EQ(log[i].num, 2);
    }
    // The variants are logged in the order they were added, and both come before the client's own
    // record.
    EXPECT_EQ(log[0].change("NASVANIE"), (FieldChange{"NASVANIE", "Заречный", ""}));
    EXPECT_EQ(log[2].file, "Base");
    EXPECT_EQ(log[2].action, "delete");
    EXPECT_EQ(log[2].change("KREDIT"), (FieldChange{"KREDIT", "300", ""}));
    // The client was second in the queue and has no place after the deletion, which the log gives
    // as 0.
    EXPECT_EQ(log[2].placeBefore, 2);
    EXPECT_EQ(log[2].placeAfter, 0);
}

TEST_F(ChangeLog, AMatchingRunWritesOneEntryForTheRunUnlessDetailIsAsked) {
    add(client(1, 100, twoRoomsCentre, oneRoomNorth));
    add(client(2, 200, oneRoomNorth, twoRoomsCentre));
    add(client(3, 300, {3, 1, "Юг"}));
    // Clients 1 and 2 mirror each other and are matched; client 3 fits neither and must not appear
    // in the entry.
    ASSERT_EQ(queue::MatchPairs(*state), 0);
    auto log = entriesSince(3);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].action, "run");
    EXPECT_EQ(log[0].actor, "MatchPairs");
    // In a run's entry the three members of a change have another use: file and action, how many
    // records were written, and their number range. Two rewrites for clients 1 and 2 thus read
    // "Base rewrite", "2", "1-2".
    EXPECT_EQ(log[0].changes, (Changes{{"Base rewrite", "2", "1-2"}, {"Podbor add", "2", "1-2"}}));

    add(client(4, 400, twoRoomsCentre, oneRoomNorth));
    add(client(5, 500, oneRoomNorth, twoRoomsCentre));
    // Detail is on for this one run only and is switched off before the log is read.
    state->changeLog().setRunsInDetail(true);
    ASSERT_EQ(queue::MatchPairs(*state), 0);
    state->changeLog().setRunsInDetail(false);
    // Six earlier entries: three adds, the first run's single entry and two more adds.
    log = entriesSince(6);
    // A multiset ignores the order of the writes but still shows a record that was logged twice.
    std::multiset<std::string> written;
    for (const Entry& e : log) {
        written.insert(e.file + " " + e.action + " " + std::to_string(e.num));
        EXPECT_EQ(e.actor, "MatchPairs");
    }
    EXPECT_EQ(written, (std::multiset<std::string>{"Base rewrite 4", "Base rewrite 5", "Podbor add 4",
                                                   "Podbor add 5"}));
    // Both flags of a client turn in a single rewrite, so one entry has two changes.
    EXPECT_EQ(log[0].changes, (Changes{{"IND", "0", "1"}, {"SDIND", "0", "1"}}));
}

// A summarised run's rewrite may give the record as it read it: the log takes the old flag
// from it when the file read that field, and from the file when it did not.
TEST_F(ChangeLog, ARunsRewriteTakesOldValuesFromWhatItReadOnlyWhenTheFileReadThem) {
    add(client(1, 100, twoRoomsCentre));
    add(client(2, 200, twoRoomsCentre));
    const std::size_t before = entries().size();
    // Field positions are taken from the declaration, so the lists below still fit if the record's
    // layout changes.
    const int ind = Base::declaration().fieldIndex("IND");
    const int flag[] = {ind};
    const int numberAndFlag[] = {Base::declaration().fieldIndex("NUM"), ind};
    driver::File& base = state->file(FileId::Base);
    {
        // The block ends the scope and the transaction before the log is read.
        store::ActorScope run(*state, "Run", store::Detail::Summary);
        driver::File* const files[] = {&base};
        state->connection().beginTransaction(files, 2);
        // From here the file reads only the number and the flag, so the copies kept below hold a
        // flag that was really read.
        base.readFields(numberAndFlag);
        base.setKeyOrder(Base::NUM_KEY);
        std::vector<std::pair<std::int64_t, Base>> read;
        // next() reports the end of the file as an error, and that ends the loop.
        for (base.next(); state->error().ok(); base.next()) {
            // The identity is kept with the copy so that a record can be rewritten after the
            // reading has moved past it.
            read.emplace_back(base.identity(), state->BAS);
        }
        ASSERT_EQ(read.size(), 2u);
        // The buffer holds the new value, while the record passed as the last argument shows the
        // old one.
        state->BAS.IND = 1;
        base.rewriteFieldsOf(read[0].first, flag, read[0].second); // read with the flag: from the buffer
        ASSERT_TRUE(state->error().ok());
        const int number[] = {numberAndFlag[0]};
        base.readFields(number);
        // This copy claims the flag was already 1, the very value being written. Taken as the old
        // value it would make the rewrite look like no change, and the count of 2 expected below
        // would not be reached.
        Base stale = read[1].second;
        stale.IND = 1; // not what the file holds, and the file no longer reads the flag
        base.rewriteFieldsOf(read[1].first, flag, stale);
        ASSERT_TRUE(state->error().ok());
        base.readFields({});
        state->connection().commit();
        ASSERT_TRUE(state->error().ok());
    }
    const auto log = entriesSince(before);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].changes, (Changes{{"Base rewrite", "2", "1-2"}}));
    EXPECT_EQ(log[0].actor, "Run");
}

TEST_F(ChangeLog, DeletingAPairLogsThePairAndTheFlagsItClears) {
    add(client(1, 100, twoRoomsCentre, oneRoomNorth));
    add(client(2, 200, oneRoomNorth, twoRoomsCentre));
    ASSERT_EQ(queue::MatchPairs(*state), 0);
    const std::size_t before = entries().size();
    // DeletePair is given no pair number, so the pair to delete is read into the buffer first.
    state->POD.clear();
    state->POD.N = 1;
    state->file(FileId::Podbor).get(store::Podbor::N_KEY);
    ASSERT_TRUE(state->error().ok());
    ASSERT_EQ(results::DeletePair(*state), 0);
    const auto log = entriesSince(before);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].file + " " + log[0].action, "Podbor delete");
    EXPECT_EQ(log[0].pair, 1);
    EXPECT_EQ(log[0].num, 1);
    EXPECT_EQ(log[0].num2, 2);
    EXPECT_EQ(log[1].num, 1);
    // One flag is cleared on each side: IND on the first client of the pair and SDIND on the
    // second.
    EXPECT_EQ(log[1].changes, (Changes{{"IND", "1", "0"}}));
    EXPECT_EQ(log[2].num, 2);
    EXPECT_EQ(log[2].changes, (Changes{{"SDIND", "1", "0"}}));
}

TEST(ChangeLogBooking, BookingAndItsReturnAreLoggedWithTheCountsAndTheState) {
    TempDir dir;
    ui::ScriptedMessages messages;
    BookingData data(dir.path());
    data.addClient(1, 2, 5, 1);
    data.addBuilding("Заречный", 5, 2, 4, 2);
    data.addVariant(1, "Заречный");
    // Counted after the test data is written, so entries made by the setup are left out.
    const std::size_t before = entriesIn(dir.path()).size();
    store::ThreadState window(dir.path());
    store::ProcedureFiles files(window, store::Procedure::SelectVariants);
    ASSERT_EQ(results::TakeVariant(window, data.choice(1, "Заречный")), results::BookingResult::Done);
    auto log = entriesIn(dir.path());
    log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].file, "Novoe");
    // The booking lowers KO2 by one, and the client's NOW follows in a second entry.
    EXPECT_EQ(log[0].changes, (Changes{{"KO2", "2", "1"}}));
    EXPECT_EQ(log[0].actor, "SelectVariants");
    EXPECT_EQ(log[1].file, "Base");
    EXPECT_EQ(log[1].changes, (Changes{{"NOW", "1", "2"}}));

    ASSERT_EQ(results::ReturnVariants(window, data.choice(1, "Заречный")), results::BookingResult::Done);
    log = entriesIn(dir.path());
    // Drops the booking's two entries as well, leaving those of the return.
    log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(before + 2));
    std::vector<std::string> what;
    for (const Entry& e : log) {
        // The label is added only when an entry has exactly one change, so the two rewrites name
        // their field and the variant's deletion does not.
        what.push_back(e.file + " " + e.action + (e.changes.size() == 1 ? " " + e.changes[0].label : ""));
    }
    EXPECT_EQ(what, (std::vector<std::string>{"Novoe rewrite KO2", "Variant delete", "Base rewrite NOW"}));
}

// The operator an entry names is the account the program runs as, not what the environment
// claims.
TEST(ChangeLogOperator, IsTheAccountEvenWhenTheEnvironmentNamesAnother) {
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    // Copied at once, because a later account lookup may overwrite the storage getpwuid returned.
    const std::string real = account->pw_name;
    const char* was = std::getenv("USER");
    // Copied before setenv, which may invalidate the pointer; afterwards that pointer is only
    // tested for null.
    const std::string saved = was != nullptr ? was : "";
    ::setenv("USER", "impostor", 1);
    // An EXPECT and not an ASSERT, so a failure still reaches the code that restores the
    // environment.
    EXPECT_EQ(platform::userName(), real);
    // A variable that was not set is removed again, since an empty one would not be the same.
    if (was != nullptr) {
        ::setenv("USER", saved.c_str(), 1);
    } else {
        ::unsetenv("USER");
    }
}

// On a server the operator is the role the server let in (the test server's URL names it),
// whatever account runs the program; on the files it is that account.
TEST_F(ChangeLog, TheOperatorIsTheServersRoleOnAServerAndTheAccountOnTheFiles) {
    add(client(1, 100, twoRoomsCentre));
    const auto log = entries();
    ASSERT_FALSE(log.empty());
    std::string expected = platform::userName();
    if (testsOnServer()) {
        const std::string url = std::getenv("FUND_TEST_DATABASE");
        // The role is what stands between the two slashes and the first @, so the test needs a URL
        // with a role and no password.
        const auto from = url.find("//") + 2;
        expected = url.substr(from, url.find('@') - from);
    }
    EXPECT_EQ(log.back().operatorName, expected);
}

TEST_F(ChangeLog, AChangeThatIsRolledBackLeavesNoEntry) {
    add(client(1, 100, twoRoomsCentre));
    const std::size_t before = entries().size();

    driver::File* files[] = {&state->file(FileId::Base)};
    state->connection().beginTransaction(files, 1);
    current(1);
    state->BAS.KREDIT = 500;
    state->file(FileId::Base).rewrite();
    // The rewrite itself succeeds; it is the rollback that has to take the entry away.
    ASSERT_TRUE(state->error().ok());
    state->connection().rollback();

    // a single write whose commit fails is undone with its entry
    driver::injectFault(state->connection(), driver::Operation::Commit, 1, driver::FileSystemError);
    // Read again, because the buffer still holds the 500 that was rolled back.
    current(1);
    state->BAS.KREDIT = 600;
    ASSERT_EQ(store::GuardedRewrite(*state, FileId::Base), 1);

    EXPECT_EQ(entries().size(), before);
    EXPECT_EQ(clientNumbered(1).KREDIT.value(), numbers::Decimal(100));

    // and the chain goes on from the last committed entry
    current(1);
    state->BAS.KREDIT = 700;
    state->file(FileId::Base).rewrite(); // no transaction of the caller's: one of its own
    ASSERT_TRUE(state->error().ok());
    const auto log = entries();
    ASSERT_EQ(log.size(), before + 1);
    // The number follows directly on the last committed entry, so the two undone writes used none
    // up.
    EXPECT_EQ(log.back().number, static_cast<std::int64_t>(before + 1));
    // The old value is 100 and not 500 or 600, the amounts that were undone.
    EXPECT_EQ(log.back().changes, (Changes{{"KREDIT", "100", "700"}}));
}

} // namespace
