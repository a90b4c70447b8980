/*
 * Checks that the change log stays one unbroken chain when a program dies in mid-change or two
 * processes save at once, and that edits made directly in its table are found. The tests add
 * clients through the fixture, change credits with saveCredits() and then let check() read the log
 * on a fresh state. Child processes play the other programs: they report ready, then wait to be
 * killed or told to go. sql() goes around the store and writes straight to the database file. Each
 * add and each saved credit makes one entry, numbered from 1, and the expected counts and break
 * points rest on that.
 */
#include "ChildProcess.h"
#include "JournalFixture.h"
#include "journal/CheckChain.h"
#include "store/Guarded.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

using namespace fund;
using namespace fund::testing;
using store::FileId;

namespace {

const Housing twoRooms{2, 3, "Центр"};

journal::ChainReport check(const std::filesystem::path& dir) {
    store::ThreadState reader(dir);
    return journal::CheckChain(reader);
}

// Changes client `number`'s credit to 1, 2 ... `times` on a state of its own, each save
// a transaction of its own as the form makes it.
void saveCredits(const std::filesystem::path& dir, int number, int times) {
    // Declared before the station, so it is destroyed after it and is still there while the files
    // close.
    ui::ScriptedMessages messages;
    store::ThreadState station(dir);
    store::ProcedureFiles form(station, store::Procedure::UpdateBase);
    for (int credit = 1; credit <= times; ++credit) {
        // Each round reads the client again, so the rewrite starts from what the previous save
        // left.
        station.BAS.clear();
        station.BAS.NUM = number;
        station.file(FileId::Base).get(store::Base::NUM_KEY);
        station.BAS.KREDIT = credit;
        // on a busy machine the other station may hold the files past the lock wait: the save
        // is tried again, as the operator's retry does
        int result = 1;
        // Only result 1 is tried again; 0 or any other code ends the loop at once. Ten tries that
        // all return 1 fail the assertion below.
        for (int attempt = 0; attempt < 10 && result == 1; ++attempt) {
            result = store::GuardedRewrite(station, FileId::Base);
        }
        ASSERT_EQ(result, 0);
    }
}

// sqlite3_exec() runs every statement in the string, which the case that deletes and then
// renumbers needs. sqlite3_free() accepts the null left when there was no error.
void sql(const std::filesystem::path& file, const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

class Chain : public JournalTest {};

TEST_F(Chain, AProgramKilledInTheMiddleOfAChangeLeavesNeitherTheChangeNorItsEntry) {
    add(client(1, 100, twoRooms));
    const std::size_t before = entries().size();
    ChildProcess child([&](ChildProcess& self) {
        store::ThreadState station(dir.path());
        store::ProcedureFiles form(station, store::Procedure::UpdateBase);
        driver::File* files[] = {&station.file(FileId::Base)};
        // Both the new client and the changed credit fall inside this transaction, so they must
        // vanish together.
        station.connection().beginTransaction(files, 2);
        station.BAS = client(2, 50, twoRooms);
        station.file(FileId::Base).add();
        station.BAS.clear();
        station.BAS.NUM = 1;
        station.file(FileId::Base).get(store::Base::NUM_KEY);
        station.BAS.KREDIT = 900;
        station.file(FileId::Base).rewrite();
        // Ready is reported only if both writes went through. Otherwise the kill would prove
        // nothing, as there would be no change to undo.
        if (station.error().ok()) {
            self.ready(); // both changes and their entries written, not committed
        }
        // Keeps the transaction open until the parent kills the process.
        self.waitForGo();
    });
    ASSERT_TRUE(child.waitReady());
    child.kill();

    EXPECT_EQ(entries().size(), before);
    // The credit is the 100 it was added with, not the 900 the child wrote.
    EXPECT_EQ(clientNumbered(1).KREDIT.value(), numbers::Decimal(100));
    EXPECT_TRUE(check(dir.path()).whole);
    saveCredits(dir.path(), 1, 1); // and the log goes on where it was
    EXPECT_EQ(entries().size(), before + 1);
    EXPECT_TRUE(check(dir.path()).whole);
}

TEST_F(Chain, TwoWorkstationsSavingAtOnceLeaveEveryEntryInCommitOrder) {
    add(client(1, 100, twoRooms));
    add(client(2, 100, twoRooms));
    { const store::ProcedureFiles form(*state, store::Procedure::UpdateBase); } // creates REGION.db
    // The parent lets go of its own files and state before the children start, so that only the
    // two stations compete.
    files.reset();
    state.reset();
    constexpr int saves = 25;
    std::vector<std::unique_ptr<ChildProcess>> stations;
    for (int number : {1, 2}) {
        // number is captured by value because the loop variable is gone by the time the child is
        // told to go.
        stations.push_back(std::make_unique<ChildProcess>([&, number](ChildProcess& self) {
            self.ready();
            self.waitForGo();
            saveCredits(dir.path(), number, saves);
            // A failed assertion inside the child is known only there; the exit code carries it to
            // the parent.
            return ::testing::Test::HasFailure() ? 1 : 0;
        }));
    }
    // The loops stay separate: both children are ready before either starts, and both are started
    // before the first is waited for. In one loop the stations would save in turn and never meet.
    for (auto& s : stations) {
        ASSERT_TRUE(s->waitReady());
    }
    for (auto& s : stations) {
        s->go();
    }
    for (auto& s : stations) {
        EXPECT_EQ(s->wait(), 0);
    }

    const journal::ChainReport report = check(dir.path());
    EXPECT_TRUE(report.whole) << journal::describe(report);
    // Two adds and 25 saves from each station: 2 + 2 * 25 = 52.
    EXPECT_EQ(report.entries, 2 + 2 * saves);
    // each station's saves appear in the order it made them, one after the other in between
    std::map<int, std::vector<std::string>> credits;
    // Each station changes one client only, so grouping by client number separates the stations
    // again. The adds are left out by their action.
    for (const Entry& e : entries()) {
        if (e.action == "rewrite") {
            credits[e.num].push_back(e.change("KREDIT").after);
        }
    }
    for (int number : {1, 2}) {
        ASSERT_EQ(credits[number].size(), static_cast<std::size_t>(saves)) << number;
        for (int i = 0; i < saves; ++i) {
            // Credits were saved as 1, 2 and so on, so index 0 must hold "1" and index 24 "25". A
            // lost or swapped save breaks the run.
            EXPECT_EQ(credits[number][static_cast<std::size_t>(i)], std::to_string(i + 1)) << number;
        }
    }
}

struct Tampering {
    const char* name;
    const char* statement;
    // Number of the entry at which the check must report the break.
    std::int64_t brokenAt;
};

class ChainTampering : public Chain, public ::testing::WithParamInterface<Tampering> {};

TEST_P(ChainTampering, IsFoundByTheCheckAtTheEntryItTouched) {
    add(client(1, 100, twoRooms));
    saveCredits(dir.path(), 1, 3); // entries 1..4
    ASSERT_TRUE(check(dir.path()).whole);
    sql(dir.path() / "ZHURNAL.db", GetParam().statement);
    const journal::ChainReport report = check(dir.path());
    EXPECT_FALSE(report.whole);
    EXPECT_EQ(report.brokenAt, GetParam().brokenAt) << journal::describe(report);
    // The text shown to the operator must name the same entry as the report.
    EXPECT_NE(journal::describe(report).find(std::to_string(GetParam().brokenAt)), std::string::npos);
}

// The log holds the add as entry 1, then credits 100 to 1, 1 to 2 and 2 to 3 as entries 2 to 4.
// Entry 3 thus has a '2' for EditedValue to replace. A deleted entry is reported at the missing
// number. After renumbering, the old entry 3 stands as 2 with no gap, and the break must still be
// found there. The inserted entry follows the last one, as 5.
INSTANTIATE_TEST_SUITE_P(
    Shell, ChainTampering,
    ::testing::Values(
        Tampering{"EditedValue", "UPDATE Zhurnal SET IZMEN = replace(IZMEN, '2', '9') WHERE NOMER = 3", 3},
        Tampering{"EditedOperator", "UPDATE Zhurnal SET OPERATOR = 'someone' WHERE NOMER = 2", 2},
        Tampering{"EditedHash", "UPDATE Zhurnal SET HASH = '00' || substr(HASH, 3) WHERE NOMER = 1", 1},
        Tampering{"DeletedEntry", "DELETE FROM Zhurnal WHERE NOMER = 2", 2},
        Tampering{"DeletedAndRenumbered",
                  "DELETE FROM Zhurnal WHERE NOMER = 2; UPDATE Zhurnal SET NOMER = NOMER - 1 WHERE NOMER > 2",
                  2},
        Tampering{"InsertedEntry",
                  "INSERT INTO Zhurnal (NOMER, IZMEN, HASH) VALUES (5, 'KREDIT\t3\t1000000', 'x')", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// One add and two saves make three entries. Entries 1 and 2 alone are still a whole chain, so the
// check passes, and only the last number and hash, compared with those noted earlier, show the
// loss.
TEST_F(Chain, RemovingTheLastEntriesShowsInTheFingerprintOfTheLast) {
    add(client(1, 100, twoRooms));
    saveCredits(dir.path(), 1, 2);
    const journal::ChainReport before = check(dir.path());
    sql(dir.path() / "ZHURNAL.db", "DELETE FROM Zhurnal WHERE NOMER = 3");
    const journal::ChainReport after = check(dir.path());
    EXPECT_TRUE(after.whole);
    EXPECT_EQ(after.lastNumber, before.lastNumber - 1);
    EXPECT_NE(after.lastHash, before.lastHash);
}

TEST_F(Chain, TheCheckCommandSaysWhereTheChainBreaksInItsExitCode) {
    add(client(1, 100, twoRooms));
    const std::string command =
        std::string(FUND_JOURNAL_TOOL) + " check " + dir.path().string() + " > /dev/null";
    // std::system() returns a wait status, from which WEXITSTATUS takes the exit code: 0 for a
    // whole chain, 1 for a broken one, 2 for a directory that does not exist.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    sql(dir.path() / "ZHURNAL.db", "UPDATE Zhurnal SET NUM = 7");
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    const std::string missing = std::string(FUND_JOURNAL_TOOL) + " check /nonexistent-dir 2> /dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 2);
}

} // namespace
