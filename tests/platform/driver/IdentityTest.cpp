// A record's identity is never given to another record; files of the earlier layout are
// upgraded keeping every row; records added unsaved stay out of every other reader's way
// and are removed once their program has gone; numbers are never handed out twice.

#include "ClientFile.h"
#include "RawSql.h"
#include "platform/driver/Owner.h"

#include <gtest/gtest.h>
#include <numeric>
#include <sqlite3.h>
#include <unistd.h>

namespace fund::driver::testing {
namespace {

// A negative key stands for physical order. Reading stops at the first error next() leaves,
// normally the end of the file. The station's order, current record and buffer are changed by the
// call, so a test that needs its old record must fetch it again.
std::vector<std::int64_t> numsInOrder(ClientStation& s, int key) {
    std::vector<std::int64_t> nums;
    if (key < 0) {
        s.file.setPhysicalOrder();
    } else {
        s.file.setKeyOrder(key);
    }
    for (s.file.next(); s.connection.error().ok(); s.file.next()) {
        nums.push_back(take(s.record).num);
    }
    return nums;
}

// Makes the record current through the unique number key. A failed ASSERT leaves only this
// function, not the calling test.
void readNum(ClientStation& s, std::int64_t num) {
    s.record.clear();
    s.record.setNumber(NUM, num);
    s.file.get(NUM_KEY);
    ASSERT_EQ(s.connection.errorCode(), 0) << num;
}

class IdentityTest : public ::testing::Test {
protected:
    // The declaration's diskName with the driver's extension, for tests that look at the database
    // directly.
    std::filesystem::path clientPath() const { return dir.path() / "CLIENT.db"; }

    TempDir dir;
};

// The highest record is deleted on b and a new one added: a's stale hold on the deleted one
// reaches nothing, whatever it tries, and the new record is left alone.
TEST_F(IdentityTest, AStaleHoldOnADeletedRecordNeverReachesTheRecordAddedAfterIt) {
    // One thing station a may try with its outdated hold; the string is the place it saved before
    // the deletion.
    struct Case {
        const char* name;
        std::function<void(ClientStation&, const std::string&)> act;
    };
    const std::vector<Case> cases = {
        {"re-get", [](ClientStation& a, const std::string& place) { a.file.reget(place); }},
        {"watched rewrite",
         [](ClientStation& a, const std::string&) {
             // Number 3 is the new record's own, so a rewrite that landed there would keep the
             // list 1, 3 and show only in the name, which is checked last.
             put(a.record, client(3, "Чужой"));
             a.file.rewrite();
         }},
        {"erase", [](ClientStation& a, const std::string&) { a.file.erase(); }},
        {"erase after a failed re-get",
         [](ClientStation& a, const std::string& place) {
             // The failed re-get must not leave a current record for the erase to hit.
             a.file.reget(place);
             a.file.erase();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory for each case, so that each starts with the same records.
        TempDir own;
        ClientStation a(own.path());
        ClientStation b(own.path(), false);
        a.add(client(1, "Первый"));
        a.add(client(2, "Второй"));
        readNum(a, 2);
        a.file.watch();
        // Taken while record 2 is current and still exists.
        const std::string place = a.file.position(NUM_KEY);
        readNum(b, 2);
        // Deleting the highest record matters: a plain SQLite rowid would be reused for the next
        // insert, and a's hold on 2 would then point at client 3.
        b.file.erase();
        b.add(client(3, "Новый"));

        c.act(a, place);
        EXPECT_NE(a.connection.errorCode(), 0);
        EXPECT_EQ(numsInOrder(b, NUM_KEY), (std::vector<std::int64_t>{1, 3}));
        readNum(b, 3);
        EXPECT_EQ(take(b.record).nom, "Новый");
    }
}

TEST_F(IdentityTest, AWatchedRewriteTellsADeletedRecordFromAChangedOne) {
    ClientStation a(dir.path());
    ClientStation b(dir.path(), false);
    a.add(client(1, "Первый"));
    a.add(client(2, "Второй"));
    readNum(a, 1);
    a.file.watch();
    readNum(b, 1);
    b.record.setText(NOM, "X");
    b.file.rewrite();
    // Station a changed nothing in its buffer and is still refused, so what counts is the other
    // station's write.
    a.file.rewrite();
    EXPECT_EQ(a.connection.errorCode(), RecordChangedByAnotherStation);

    readNum(a, 2);
    a.file.watch();
    readNum(b, 2);
    b.file.erase();
    a.file.rewrite();
    EXPECT_EQ(a.connection.errorCode(), RecordNotFound);
}

TEST_F(IdentityTest, AFileOfTheEarlierLayoutIsUpgradedKeepingEveryRowAndItsPlace) {
    // This table has no _id column, only SQLite's implicit rowid. The gap between rowids 2 and 5
    // would reveal an upgrade that renumbered the rows.
    rawSql(
        clientPath(),
        "CREATE TABLE \"Client\" (\"NUM\" INTEGER NOT NULL DEFAULT 0, \"NOM\" TEXT NOT NULL DEFAULT '', "
        "\"KREDIT\" INTEGER NOT NULL DEFAULT 0, \"SKREDIT\" INTEGER NOT NULL DEFAULT 0, \"DATA\" INTEGER NOT "
        "NULL DEFAULT 0, \"SOCIAL\" INTEGER NOT NULL DEFAULT 0, \"SD\" INTEGER NOT NULL DEFAULT 0, \"PLOB\" "
        "REAL NOT NULL DEFAULT 0, \"_rev\" INTEGER NOT NULL DEFAULT 0, \"_ci_NOM\" TEXT NOT NULL DEFAULT '');"
        "INSERT INTO Client (rowid, NUM, NOM, KREDIT, PLOB, _rev, _ci_NOM) VALUES "
        "(1, 10, 'Иванов', 500, 12.5, 3, 'ИВАНОВ'), (2, 20, 'Петров', 700, 0, 1, 'ПЕТРОВ'), "
        "(5, 50, 'Сидоров', 900, 33.25, 2, 'СИДОРОВ');"
        "CREATE UNIQUE INDEX \"CLIENT_NUM_KEY\" ON \"Client\" (\"NUM\") WHERE (\"NUM\" <> 0);");
    const std::string before = rawRows(
        clientPath(), "SELECT rowid, NUM, NOM, KREDIT, PLOB, _rev, _ci_NOM FROM Client ORDER BY rowid");

    // Opening alone performs the upgrade. The same columns are then compared with _id in place of
    // rowid.
    ClientStation s(dir.path(), false);
    EXPECT_EQ(
        rawRows(clientPath(), "SELECT _id, NUM, NOM, KREDIT, PLOB, _rev, _ci_NOM FROM Client ORDER BY _id"),
        before);
    EXPECT_EQ(numsInOrder(s, NOM_KEY), (std::vector<std::int64_t>{10, 20, 50}));
    // Client 20 has PLOB 0 and is left out of this order.
    EXPECT_EQ(numsInOrder(s, PLOB_KEY), (std::vector<std::int64_t>{10, 50}));

    // the record with the highest identity goes; the next one added does not get it again
    readNum(s, 50);
    // Identity 5 is freed here, yet the next record gets 6.
    s.file.erase();
    s.add(client(60, "Новый"));
    EXPECT_EQ(rawRows(clientPath(), "SELECT _id FROM Client WHERE NUM = 60"), "6;");

    // a second open finds the upgraded file as it is
    ClientStation again(dir.path(), false);
    EXPECT_EQ(numsInOrder(again, NUM_KEY), (std::vector<std::int64_t>{10, 20, 60}));
}

TEST_F(IdentityTest, ARecordAddedUnsavedIsSeenOnlyByPositionUntilARewriteSavesIt) {
    ClientStation a(dir.path());
    ClientStation b(dir.path(), false);
    a.add(client(1, "Первый"));
    put(a.record, client(2));
    a.file.addUnsaved();
    ASSERT_EQ(a.connection.errorCode(), 0);
    // Taken without a key; the unsaved record is reached through this place, as neither order nor
    // get() finds it.
    const std::string place = a.file.position();

    // Even the station that added the record does not meet it when reading in order.
    for (int key : {-1, static_cast<int>(NUM_KEY)}) {
        EXPECT_EQ(numsInOrder(a, key), (std::vector<std::int64_t>{1})) << key;
        EXPECT_EQ(numsInOrder(b, key), (std::vector<std::int64_t>{1})) << key;
    }
    b.record.clear();
    b.record.setNumber(NUM, 2);
    b.file.get(NUM_KEY);
    EXPECT_EQ(b.connection.errorCode(), RecordNotFound);

    // The scans above moved a off its record, so it must be fetched again before the rewrite that
    // saves it.
    a.file.reget(place);
    ASSERT_EQ(a.connection.errorCode(), 0);
    put(a.record, client(2, "Второй"));
    a.file.rewrite();
    ASSERT_EQ(a.connection.errorCode(), 0);
    EXPECT_EQ(numsInOrder(b, NUM_KEY), (std::vector<std::int64_t>{1, 2}));
}

// A long quick scan looks once whether any record is unsaved and then reads without testing
// each: it must still pass over the one that is, and take it once it is saved.
TEST_F(IdentityTest, ALongQuickScanLeavesOutARecordAddedUnsavedUntilItIsSaved) {
    ClientStation a(dir.path());
    ClientStation b(dir.path(), false);
    std::vector<std::int64_t> saved;
    for (std::int64_t num = 1; num <= 120; ++num) {
        // Number 70 is held back and added last, so in number order the gap falls in the middle of
        // the scan.
        if (num != 70) {
            a.add(client(num));
            saved.push_back(num);
        }
    }
    put(a.record, client(70));
    a.file.addUnsaved();
    ASSERT_EQ(a.connection.errorCode(), 0);
    const std::string place = a.file.position();
    b.file.sendCommand("QUICKSCAN=on");
    for (int key : {-1, static_cast<int>(NUM_KEY)}) {
        EXPECT_EQ(numsInOrder(b, key), saved) << key;
    }

    a.file.reget(place);
    a.file.rewrite();
    ASSERT_EQ(a.connection.errorCode(), 0);
    std::vector<std::int64_t> all(120);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(numsInOrder(b, NUM_KEY), all);
}

TEST_F(IdentityTest, OpeningRemovesTheUnsavedRecordsOfEndedProgramsOnly) {
    {
        // The block closes this station, so the one below opens the file anew, after the rows are
        // planted.
        ClientStation s(dir.path());
        s.add(client(1, "Сохраненный"));
    }
    char host[256] = {};
    // One byte is kept back so that a cut-off name still ends in a zero.
    gethostname(host, sizeof host - 1);
    const std::string self = std::to_string(getpid());
    // An owner is host, process id and start. This one has our running process's id but another
    // start, so it counts as ended; an id alone would not tell a reused one apart.
    const std::string sameIdOtherStart = std::string(host) + "/" + self + "/0";
    const std::string noSuchProcess = std::string(host) + "/999999999/1";
    // Whether a program on another machine still runs cannot be told from here, so its record is
    // kept.
    const std::string otherMachine = "another-machine/1/1";
    // A filled _held marks a row as unsaved and names its owner.
    rawSql(clientPath(), "INSERT INTO \"Client\" (\"NUM\", \"_held\") VALUES (2, '" + sameIdOtherStart + "'), (3, '" +
                             noSuchProcess + "'), (4, '" + otherMachine + "'), (5, '" + ownerOfThisProcess() +
                             "')");

    ClientStation s(dir.path(), false);
    EXPECT_EQ(rawRows(clientPath(), "SELECT \"NUM\" FROM \"Client\" ORDER BY \"NUM\""), "1;4;5;");
    // Records 4 and 5 survive the opening but remain unsaved, so reading passes over them.
    EXPECT_EQ(numsInOrder(s, NUM_KEY), (std::vector<std::int64_t>{1}));
}

TEST_F(IdentityTest, ANumberIsNeverHandedOutTwice) {
    ClientStation s(dir.path());
    s.add(client(1));
    s.add(client(2));
    EXPECT_EQ(s.file.nextNumber(NUM), 3);
    EXPECT_EQ(s.file.nextNumber(NUM), 4) << "taken, though no record holds it";
    // The second argument is a lowest acceptable number: 5 would be next, but 10 is given.
    EXPECT_EQ(s.file.nextNumber(NUM, 10), 10);
    s.add(client(30));
    // A record added with a higher number pushes the count on, from 10 to 31.
    EXPECT_EQ(s.file.nextNumber(NUM), 31);
    readNum(s, 30);
    s.file.erase();
    EXPECT_EQ(s.file.nextNumber(NUM), 32) << "a deleted record's number stays taken";
    ClientStation other(dir.path(), false);
    // A second station goes on from 32, so the count is not kept in the station object.
    EXPECT_EQ(other.file.nextNumber(NUM), 33);
}

} // namespace
} // namespace fund::driver::testing
