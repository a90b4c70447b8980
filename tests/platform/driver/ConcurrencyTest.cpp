// Two stations on one directory: the change watch, transactions and their timeouts, and
// read-ahead that must not hide another station's commit. Stations are two connections in
// this process, or this process and the helper program.

#include "ClientFile.h"
#include "platform/text/Cp1251.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fund::driver::testing {
namespace {

// Runs the helper and waits until it says it holds what it was asked to.
class Helper {
public:
    // popen passes the line to a shell, so paths must come in quoted. The constructor then blocks
    // in fgets until the helper prints its line or ends; a helper that exits early gives no line
    // and ready() stays false.
    explicit Helper(const std::string& arguments) {
        m_pipe = popen((std::string(DRIVER_HELPER) + " " + arguments).c_str(), "r");
        char line[64] = {};
        m_ready = m_pipe != nullptr && std::fgets(line, sizeof line, m_pipe) != nullptr &&
                  std::string(line) == "ready\n";
    }
    // Waits for the child even when an assertion leaves the test early, so the helper has ended
    // before the fixture removes the directory.
    ~Helper() { finish(); }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool ready() const { return m_ready; }
    // The helper's exit code: the driver error it ended with.
    int finish() {
        // pclose waits for the helper to exit. Clearing the pipe lets the destructor call this
        // again after an explicit finish; later calls return the stored status. The result is -1
        // if the helper did not start or did not exit normally.
        if (m_pipe != nullptr) {
            const int status = pclose(m_pipe);
            m_pipe = nullptr;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m_status;
    }

private:
    FILE* m_pipe = nullptr;
    bool m_ready = false;
    int m_status = -1;
};

// Inside single quotes the shell takes blanks and special characters literally, so the path
// reaches the helper as one argument.
std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '\'');
    text += path.string();
    text += '\'';
    return text;
}

class ConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The numbers run 10, 20 up to 400, which leaves gaps where tests insert 5, 205 or 215
        // between known neighbours.
        for (std::int64_t n = 1; n <= 40; ++n) {
            a.add(client(n * 10, "Клиент", 1000, 12, 70000, 1, 0));
        }
    }

    // A failed ASSERT returns only from this function, so the calling test goes on. It also needs
    // a void function, which is why nomOf reads through here instead of asserting itself.
    void readNum(ClientStation& station, std::int64_t num) {
        station.record.clear();
        station.record.setNumber(NUM, num);
        station.file.get(NUM_KEY);
        ASSERT_EQ(station.connection.errorCode(), 0);
    }

    // Overwrites the station's buffer with a fresh read, so the answer is the stored name and
    // edits not yet written are lost.
    std::string nomOf(ClientStation& station, std::int64_t num) {
        readNum(station, num);
        return take(station.record).nom;
    }

    // Declared before the stations so that it is made first and removed last, after both
    // connections are closed. Station a creates the client file and b finds it there.
    TempDir dir;
    ClientStation a{dir.path()};
    ClientStation b{dir.path()};
};

TEST_F(ConcurrencyTest, WatchedRewriteFailsWhenAnotherConnectionChangedTheRecord) {
    readNum(a, 50);
    // Here the watch is set with the record already in the buffer, and further down before the
    // re-read; the rewrite is guarded in the first case and goes through in the second.
    a.file.watch();
    readNum(b, 50);
    b.record.setText(NOM, *text::toCp1251("Второй"));
    b.file.rewrite();
    ASSERT_EQ(b.connection.errorCode(), 0);

    a.record.setText(NOM, *text::toCp1251("Первый"));
    a.file.rewrite();
    EXPECT_EQ(a.connection.errorCode(), RecordChangedByAnotherStation);
    EXPECT_EQ(a.connection.error().text, "Record Changed By Another Station");
    EXPECT_EQ(nomOf(b, 50), "Второй");

    // Watch again and re-read: the other station's version, and now the rewrite goes through.
    const std::string place = a.file.position(NUM_KEY);
    a.file.watch();
    a.file.reget(place);
    EXPECT_EQ(take(a.record).nom, "Второй");
    a.record.setText(NOM, *text::toCp1251("Первый"));
    a.file.rewrite();
    EXPECT_EQ(a.connection.errorCode(), 0);
    EXPECT_EQ(nomOf(b, 50), "Первый");
}

// A rewrite of some fields leaves the others as stored, even where the buffer differs or
// another station changed them meanwhile, keeps the keys of a rewritten key field right,
// and is watched like a whole rewrite.
TEST_F(ConcurrencyTest, RewritingSomeFieldsLeavesTheOthersAsStored) {
    readNum(a, 80);
    readNum(b, 80);
    b.record.setText(NOM, *text::toCp1251("Второй"));
    b.file.rewrite();
    // The buffer of a still holds the old name, while b has stored a new one. Since NOM is not in
    // the list, the expected record combines b's name with a's KREDIT of 5000 and SD of 1. The
    // list is also out of field order, which must not matter.
    a.record.setNumber(KREDIT, 5000);
    a.record.setNumber(SD, 1);
    const int written[] = {SD, KREDIT};
    a.file.rewriteFields(written);
    ASSERT_EQ(a.connection.errorCode(), 0);
    readNum(b, 80);
    EXPECT_EQ(take(b.record), client(80, "Второй", 5000, 12, 70000, 1, 1));

    // This name sorts ahead of the other clients' names, so record 80 comes first in NOM_KEY only
    // if its key entry was rewritten together with the field.
    a.record.setText(NOM, *text::toCp1251("аааа"));
    const int name[] = {NOM};
    a.file.rewriteFields(name);
    ASSERT_EQ(a.connection.errorCode(), 0);
    b.file.setKeyOrder(NOM_KEY);
    b.file.next();
    EXPECT_EQ(take(b.record).num, 80); // first in the case-blind surname order

    a.file.watch();
    readNum(b, 80);
    // SOCIAL is not among the fields a is about to write, yet the rewrite must fail: the watch
    // also covers changes outside the list.
    b.record.setNumber(SOCIAL, 2);
    b.file.rewrite();
    a.file.rewriteFields(written);
    EXPECT_EQ(a.connection.errorCode(), RecordChangedByAnotherStation);
}

// By identity: the record need not be current, the place in the order stays, and the
// folded key of a rewritten name follows it.
TEST_F(ConcurrencyTest, RewritingSomeFieldsByIdentityLeavesThePlaceAndTheOtherFields) {
    readNum(a, 80);
    // The identity has to be taken while 80 is the current record, because a then moves on to 30.
    const std::int64_t identity = a.file.identity();
    ASSERT_NE(identity, 0);
    readNum(b, 80);
    b.record.setText(NOM, *text::toCp1251("Второй"));
    b.file.rewrite();

    readNum(a, 30);
    // These values go into the buffer of record 30 but are written to record 80. Only KREDIT and
    // NOM are taken from it, so 80 keeps its own number, and b's name is replaced because NOM is
    // listed.
    a.record.setNumber(KREDIT, 5000);
    a.record.setText(NOM, *text::toCp1251("аааа"));
    const int written[] = {KREDIT, NOM};
    a.file.rewriteFieldsOf(identity, written);
    ASSERT_EQ(a.connection.errorCode(), 0);
    a.file.next();
    EXPECT_EQ(take(a.record).num, 40); // still after 30 in number order

    readNum(b, 80);
    EXPECT_EQ(take(b.record), client(80, "аааа", 5000, 12, 70000, 1, 0));
    b.file.setKeyOrder(NOM_KEY);
    b.file.next();
    EXPECT_EQ(take(b.record).num, 80);

    readNum(b, 80);
    b.file.erase();
    // The identity outlives the record it was taken from; once 80 is erased, using it reports
    // RecordNotFound.
    a.file.rewriteFieldsOf(identity, written);
    EXPECT_EQ(a.connection.errorCode(), RecordNotFound);
}

// Reading some fields: those and the order's key fields come in, the rest of the buffer
// stays; a place in an order whose key was not read is not given, nor a whole rewrite.
TEST_F(ConcurrencyTest, ReadingSomeFieldsFillsOnlyThoseAndTheOrdersKey) {
    const int plob[] = {PLOB};
    a.file.readFields(plob);
    ASSERT_EQ(a.connection.errorCode(), 0);
    put(a.record, client(0, "Чужой", 0, 0, 0, 0, 0, 999));
    a.file.setKeyOrder(PODBOR_KEY);
    a.file.next();
    ASSERT_EQ(a.connection.errorCode(), 0);
    const Client first = take(a.record);
    EXPECT_EQ(first.nom, "Чужой");
    EXPECT_EQ(first.num, 0);
    EXPECT_EQ(first.kredit, 1000); // of the key
    EXPECT_EQ(first.plob, 0); // asked for
    EXPECT_FALSE(a.file.position(PODBOR_KEY).empty());
    EXPECT_TRUE(a.file.position(NOM_KEY).empty());
    a.file.rewrite();
    EXPECT_NE(a.connection.errorCode(), 0);

    a.file.readFields({});
    a.file.setKeyOrder(NUM_KEY);
    a.file.next();
    EXPECT_EQ(take(a.record), client(10, "Клиент", 1000, 12, 70000, 1, 0));
}

TEST_F(ConcurrencyTest, WatchedRewriteOfARecordErasedMeanwhileFailsAsNotFound) {
    readNum(a, 60);
    a.file.watch();
    readNum(b, 60);
    b.file.erase();
    a.file.rewrite();
    EXPECT_EQ(a.connection.errorCode(), RecordNotFound);
}

TEST_F(ConcurrencyTest, UnwatchedRewriteSimplyWins) {
    readNum(a, 70);
    readNum(b, 70);
    b.record.setText(NOM, *text::toCp1251("Второй"));
    b.file.rewrite();
    // The buffer of a was read before b's commit. With no watch set nothing compares the two, so
    // the later rewrite replaces b's name without an error.
    a.record.setText(NOM, *text::toCp1251("Первый"));
    a.file.rewrite();
    EXPECT_EQ(a.connection.errorCode(), 0);
    EXPECT_EQ(nomOf(b, 70), "Первый");
}

TEST_F(ConcurrencyTest, WatchedRewriteFailsWhenAnotherProcessChangedTheRecord) {
    readNum(a, 80);
    a.file.watch();
    Helper helper("rewrite " + quoted(dir.path()) + " 80 Чужой");
    ASSERT_TRUE(helper.ready());
    // Waiting for the exit ensures the helper's rewrite is complete, and code 0 that it succeeded,
    // before a tries its own.
    ASSERT_EQ(helper.finish(), 0);
    // The buffer was not edited, but the rewrite is still refused; otherwise it would put the old
    // name back over the helper's.
    a.file.rewrite();
    EXPECT_EQ(a.connection.errorCode(), RecordChangedByAnotherStation);
    EXPECT_EQ(nomOf(a, 80), "Чужой");
}

TEST_F(ConcurrencyTest, TransactionCannotBeginWhileAnotherConnectionHoldsOne) {
    File* filesA[] = {&a.file};
    File* filesB[] = {&b.file};
    b.connection.beginTransaction(filesB, 1);
    ASSERT_EQ(b.connection.errorCode(), 0);

    const auto start = std::chrono::steady_clock::now();
    // The second argument bounds the wait for the lock: with 1 the call keeps trying for about a
    // second before it fails, which the measured time confirms. The lower limit of 900 ms
    // tolerates a wait that ends slightly early.
    a.connection.beginTransaction(filesA, 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(a.connection.errorCode(), FileSystemError);
    EXPECT_EQ(a.connection.error().driverCode, 5);
    EXPECT_EQ(a.connection.error().driverText, "database is locked");
    EXPECT_FALSE(a.connection.inTransaction());
    EXPECT_GE(waited, std::chrono::milliseconds(900));

    b.connection.rollback();
    // The same call now succeeds, so the failed attempt left the connection usable and the
    // rollback released the lock.
    a.connection.beginTransaction(filesA, 1);
    EXPECT_EQ(a.connection.errorCode(), 0);
    a.connection.rollback();
}

TEST_F(ConcurrencyTest, TransactionCannotBeginWhileAnotherProcessHoldsOne) {
    // The hold of 3000 ms outlasts the wait of about one second below, so the attempt fails while
    // the helper still has its transaction. Checking ready() first makes sure the lock is taken
    // before a tries.
    Helper helper("hold " + quoted(dir.path()) + " 3000");
    ASSERT_TRUE(helper.ready());
    File* files[] = {&a.file};
    a.connection.beginTransaction(files, 1);
    EXPECT_EQ(a.connection.errorCode(), FileSystemError);
    EXPECT_EQ(a.connection.error().driverText, "database is locked");
    // Waits out the rest of the hold; after the exit the lock is free and the next attempt can
    // succeed.
    EXPECT_EQ(helper.finish(), 0);
    a.connection.beginTransaction(files, 1);
    EXPECT_EQ(a.connection.errorCode(), 0);
    a.connection.rollback();
}

TEST_F(ConcurrencyTest, RollbackRestoresEveryFileOfTheTransaction) {
    GenericRecord pairRecord(pairDeclaration());
    // Built on a's connection, not on one of its own, so that a single transaction can span both
    // files.
    File pairs(a.connection, pairDeclaration(), pairRecord);
    pairs.create();
    pairs.open();
    ASSERT_EQ(a.connection.errorCode(), 0);

    File* files[] = {&a.file, &pairs};
    // Rollback has to come first, as it leaves the forty clients as they were for the second pass.
    // After a commit, 110 would be gone and 5 already present, so the same steps would fail.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "commit" : "rollback");
        a.connection.beginTransaction(files, 1);
        ASSERT_TRUE(a.connection.inTransaction());
        readNum(a, 100);
        a.record.setText(NOM, *text::toCp1251("Изменён"));
        a.file.rewrite();
        readNum(a, 110);
        a.file.erase();
        a.add(client(5, "Новый"));
        pairRecord.setNumber(0, 1);
        pairRecord.setNumber(1, 5);
        pairs.add();
        ASSERT_EQ(a.connection.errorCode(), 0);
        // The other station does not see any of it yet.
        EXPECT_EQ(nomOf(b, 100), "Клиент");

        keep ? a.connection.commit() : a.connection.rollback();
        EXPECT_EQ(a.connection.errorCode(), 0);
        EXPECT_FALSE(a.connection.inTransaction());
        EXPECT_EQ(b.file.records(), 40); // one erased, one added, or neither
        EXPECT_EQ(nomOf(b, 100), keep ? "Изменён" : "Клиент");
        // The count is 40 in both cases, 40 - 1 + 1 or untouched, so the lookup of 110, the
        // changed name and the pair count are what tell commit from rollback.
        b.record.setNumber(NUM, 110);
        b.file.get(NUM_KEY);
        EXPECT_EQ(b.connection.errorCode(), keep ? RecordNotFound : 0);
        EXPECT_EQ(pairs.records(), keep ? 1 : 0);
    }
}

// Takes one from SD of the first client named `nom` with SOCIAL `social` that has one; the
// client's number, or 0 with the error.
std::int64_t takeOne(ClientStation& station, const std::string& nom, std::int64_t social) {
    station.record.clear();
    station.record.setText(NOM, *text::toCp1251(nom));
    station.record.setNumber(SOCIAL, social);
    constexpr int match[] = {NOM, SOCIAL};
    const bool found = station.file.takeOne(SD, match);
    EXPECT_EQ(found, station.connection.errorCode() == 0) << station.connection.error().driverText;
    return station.connection.errorCode() == 0 ? take(station.record).num : 0;
}

TEST_F(ConcurrencyTest, TakingOneGoesToTheFirstMatchingRecordThatHasOneAndNeverBelowNothing) {
    a.add(client(500, "Дом", 0, 0, 0, 5, 0));
    a.add(client(510, "Дом", 0, 0, 0, 7, 3)); // another floor
    a.add(client(520, "Дом", 0, 0, 0, 5, 2));
    a.add(client(530, "ДОМ", 0, 0, 0, 5, 4)); // another name: the match is exact
    a.add(client(540, "Дом", 0, 0, 0, 5, 1));
    EXPECT_EQ(takeOne(a, "Дом", 5), 520);
    EXPECT_EQ(take(a.record).sd, 1) << "the buffer holds the record as written";
    EXPECT_EQ(takeOne(b, "Дом", 5), 520);
    EXPECT_EQ(takeOne(a, "Дом", 5), 540);
    EXPECT_EQ(takeOne(b, "Дом", 5), 0);
    EXPECT_EQ(b.connection.errorCode(), RecordNotAvailable);
    for (const auto& [num, sd] : {std::pair{500, 0}, {510, 3}, {520, 0}, {530, 4}, {540, 0}}) {
        readNum(b, num);
        EXPECT_EQ(take(b.record).sd, sd) << num;
    }
    constexpr int match[] = {NOM};
    EXPECT_FALSE(a.file.takeOne(PLOB, match)) << "hundredths are no whole number";
    EXPECT_NE(a.connection.errorCode(), 0);
}

class ReadAheadTest : public ConcurrencyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReadAheadTest, NextCallSeesWhatAnotherConnectionCommitted) {
    a.file.sendCommand(GetParam() ? "QUICKSCAN=on" : "QUICKSCAN=off");
    a.file.setKeyOrder(NUM_KEY);
    // Twenty steps from the start of the number order end on 200, which makes 210 the next record
    // and a likely part of what was already read ahead.
    for (int i = 0; i < 20; ++i) {
        a.file.next(); // long enough for the batches to have grown
    }
    ASSERT_EQ(a.record.number(NUM), 200);

    readNum(b, 210);
    b.record.setText(NOM, *text::toCp1251("Другой"));
    b.file.rewrite();
    a.file.next();
    EXPECT_EQ(take(a.record), client(210, "Другой", 1000, 12, 70000, 1, 0));

    // 215 falls between the current 210 and 220, so a batch read before this commit cannot contain
    // it.
    b.add(client(215, "Вставлен"));
    a.file.next();
    EXPECT_EQ(a.record.number(NUM), 215);

    readNum(b, 220);
    b.file.erase();
    a.file.next();
    EXPECT_EQ(a.record.number(NUM), 230);

    // And backwards, where the read-ahead runs the other way.
    a.file.previous();
    a.file.previous();
    ASSERT_EQ(a.record.number(NUM), 210);
    b.add(client(205, "Ещё"));
    a.file.previous();
    EXPECT_EQ(a.record.number(NUM), 205);
}

TEST_P(ReadAheadTest, WriteThroughTheSameConnectionIsSeenAtOnce) {
    a.file.sendCommand(GetParam() ? "QUICKSCAN=on" : "QUICKSCAN=off");
    GenericRecord other(clientDeclaration());
    File second(a.connection, clientDeclaration(), other);
    second.open();
    // The error code belongs to the connection, not to the file, so this refusal shows up on a;
    // the successful add below sets it back to 0.
    EXPECT_EQ(a.connection.errorCode(), FileAlreadyOpen); // shares the attachment, still usable
    a.file.setKeyOrder(NUM_KEY);
    for (int i = 0; i < 20; ++i) {
        a.file.next();
    }
    // The new 205 comes right after the current 200. The first file must return it next, although
    // the write went through the second file object.
    put(other, client(205, "Свой"));
    second.add();
    ASSERT_EQ(a.connection.errorCode(), 0);
    a.file.next();
    EXPECT_EQ(a.record.number(NUM), 205);
}

TEST_P(ReadAheadTest, ReadingOnFromTheRecordJustFoundSeesAnotherConnectionsCommit) {
    a.file.sendCommand(GetParam() ? "QUICKSCAN=on" : "QUICKSCAN=off");
    a.file.sendCommand("READAHEAD=11"); // a seek reads its page with the record it finds
    a.record.clear();
    // No client has number 195, so the order starts from the value itself and the first step finds
    // the next higher number, 200.
    a.record.setNumber(NUM, 195);
    a.file.setKeyValue(NUM_KEY);
    a.file.next();
    ASSERT_EQ(a.record.number(NUM), 200);
    a.file.reset(a.file.position(NUM_KEY));
    a.file.next();
    EXPECT_EQ(a.record.number(NUM), 200); // the record itself again, then on
    a.file.next();
    ASSERT_EQ(a.record.number(NUM), 210);

    // Positions on 210 before b changes it and erases 220. Reading on must then fetch 210 again
    // with the new name and pass over 220 to 230, not serve either from a page read with the
    // earlier seek.
    a.file.reset(a.file.position(NUM_KEY));
    readNum(b, 210);
    b.record.setText(NOM, *text::toCp1251("Другой"));
    b.file.rewrite();
    readNum(b, 220);
    b.file.erase();
    a.file.next();
    EXPECT_EQ(take(a.record), client(210, "Другой", 1000, 12, 70000, 1, 0));
    a.file.next();
    EXPECT_EQ(a.record.number(NUM), 230);

    // After a reset the step back also returns the record itself first, here 230, and the one
    // after it reaches 210 because 220 is gone.
    a.file.reset(a.file.position(NUM_KEY));
    a.file.previous();
    EXPECT_EQ(a.record.number(NUM), 230);
    a.file.previous();
    EXPECT_EQ(a.record.number(NUM), 210);
}

// Runs each read-ahead test twice, with quick scan on and off, and the lambda puts On or Off in
// the test name in place of an index.
INSTANTIATE_TEST_SUITE_P(QuickScan, ReadAheadTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

} // namespace
} // namespace fund::driver::testing
