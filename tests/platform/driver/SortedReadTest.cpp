// A key order that SQLite reads as one sorted pass over the table, passing over records whose
// tested field is not the value asked for: what its caller keeps of it must be what it keeps
// of the key order, hand-edited values and records held by another station included.

#include "ClientFile.h"
#include "RawSql.h"
#include "platform/driver/QueryPlan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace fund::driver::testing {
namespace {

// What a caller keeps of a read: the records whose SOCIAL reads 1 and those the read refuses
// (with what it says of them), in the order met.
struct Kept {
    std::vector<std::pair<std::int64_t, std::string>> records;
    std::size_t met = 0;
};

Kept keep(ClientStation& s, bool sorted, bool forward) {
    if (sorted) {
        s.file.setKeyOrderWhere(PODBOR_KEY, SOCIAL, 1);
    } else {
        s.file.setKeyOrder(PODBOR_KEY);
    }
    Kept kept;
    for (;;) {
        forward ? s.file.next() : s.file.previous();
        if (!s.connection.error().ok()) {
            EXPECT_EQ(s.connection.errorCode(), RecordNotAvailable);
            break;
        }
        ++kept.met;
        const std::string unfit = s.file.unfitValues();
        if (s.record.number(SOCIAL) == 1 || !unfit.empty()) {
            kept.records.emplace_back(s.record.number(NUM), unfit);
        }
    }
    return kept;
}

// A queue in which SOCIAL is 1 for every fifth client, read in part as a run reads it.
struct Queue {
    Queue() {
        // few credits, so that the later key parts and the identity order too
        for (int i = 1; i <= 40; ++i) {
            station.add(client(i, "Клиент " + std::to_string(i), 1000 * (i % 4), 12 * (i % 3), 70000 + i % 2,
                               i % 5 == 0 ? 1 : 2, i % 2, 1225));
        }
        station.add(client(41, "Вне очереди", 0, 0, 0, 0, 0)); // in no queue
        station.file.readFields(fields);
    }
    std::filesystem::path path() const { return dir.path() / "CLIENT.db"; }
    static constexpr int fields[] = {NUM, NOM, PLOB};

    TempDir dir;
    ClientStation station{dir.path()};
};

class SortedReadTest : public ::testing::Test {
protected:
    Queue queue;
    TempDir& dir = queue.dir;
    ClientStation& station = queue.station;
};

// What the caller keeps, in the order of the key's own index over the stored values: the
// records met in physical order (which needs no key place), ordered as SQLite's index has them.
Kept keptInIndexOrder(Queue& q, bool forward) {
    std::map<std::int64_t, std::string> kept;
    // the physical order reads no key's fields by itself: the same fields as the key order
    const int withKey[] = {NUM, NOM, PLOB, KREDIT, SKREDIT, DATA, SOCIAL, SD};
    q.station.file.readFields(withKey);
    q.station.file.setPhysicalOrder();
    for (q.station.file.next(); q.station.connection.error().ok(); q.station.file.next()) {
        const std::string unfit = q.station.file.unfitValues();
        if (q.station.record.number(SOCIAL) == 1 || !unfit.empty()) {
            kept[q.station.record.number(NUM)] = unfit;
        }
    }
    q.station.file.readFields(Queue::fields);
    std::vector<std::int64_t> order = rawNumbers(
        q.path(), "SELECT NUM FROM Client INDEXED BY CLIENT_PODBOR_KEY WHERE _held = '' AND (KREDIT <> 0 OR "
                  "SKREDIT <> 0 OR DATA <> 0 OR SOCIAL <> 0 OR SD <> 0) ORDER BY KREDIT, SKREDIT, DATA, "
                  "SOCIAL, -SD, rowid");
    if (!forward) {
        std::reverse(order.begin(), order.end());
    }
    Kept expected;
    for (std::int64_t num : order) {
        if (const auto found = kept.find(num); found != kept.end()) {
            expected.records.emplace_back(num, found->second);
        }
    }
    return expected;
}

TEST_F(SortedReadTest, KeepsWhatTheKeyOrderKeepsOfEveryHandEditedRecord) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"no edit", ""},
        {"the tested field a REAL that reads as the value", "UPDATE Client SET SOCIAL = 1.5 WHERE NUM = 7"},
        {"the tested field a text that reads as the value",
         "UPDATE Client SET SOCIAL = '1 and more' WHERE NUM = 8"},
        {"the tested field a text that reads as another", "UPDATE Client SET SOCIAL = 'none' WHERE NUM = 10"},
        {"a read text too long", "UPDATE Client SET NOM = 'Длиннее двадцати знаков' WHERE NUM = 11"},
        {"a read text outside the code page", "UPDATE Client SET NOM = 'Snow ☃' WHERE NUM = 12"},
        {"a read text stored as a blob", "UPDATE Client SET NOM = x'C0C1' WHERE NUM = 13"},
        {"a read decimal with places not in whole hundredths",
         "UPDATE Client SET PLOB = 12.251 WHERE NUM = 14"},
        {"a read decimal beyond its digits", "UPDATE Client SET PLOB = 1000.5 WHERE NUM = 16"},
        {"a key decimal beyond its digits", "UPDATE Client SET KREDIT = 12345678 WHERE NUM = 17"},
        {"a key byte beyond a byte", "UPDATE Client SET SD = 300, SOCIAL = 1 WHERE NUM = 21"},
        {"a key decimal stored as text", "UPDATE Client SET KREDIT = 'many', SOCIAL = 1 WHERE NUM = 18"},
        {"a key decimal stored as a REAL", "UPDATE Client SET KREDIT = 1000.5, SOCIAL = 1 WHERE NUM = 19"},
        {"the descending key byte as text", "UPDATE Client SET SD = 'x', SOCIAL = 1 WHERE NUM = 22"},
        {"a record that leaves the queue",
         "UPDATE Client SET KREDIT = 0, SKREDIT = 0, DATA = 0, SOCIAL = 0, SD = 0 WHERE NUM = 25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Queue edited;
        if (*c.sql != '\0') {
            rawSql(edited.path(), c.sql);
        }
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "forward" : "backward");
            const Kept sorted = keep(edited.station, true, forward);
            EXPECT_EQ(sorted.records, keptInIndexOrder(edited, forward).records);
            const Kept inKeyOrder = keep(edited.station, false, forward);
            EXPECT_EQ(sorted.records, inKeyOrder.records);
            EXPECT_LT(sorted.met, inKeyOrder.met); // it passed over the others
        }
    }
}

TEST_F(SortedReadTest, LeavesOutARecordAnotherStationHoldsUnsaved) {
    ClientStation other(dir.path(), false);
    put(other.record, client(50, "Несохраненный", 1000, 12, 70000, 1, 0));
    other.file.addUnsaved();
    ASSERT_EQ(other.connection.errorCode(), 0);
    for (const bool quick : {false, true}) {
        station.file.sendCommand(quick ? "QUICKSCAN=on" : "QUICKSCAN=off");
        const Kept sorted = keep(station, true, true);
        EXPECT_EQ(sorted.records, keep(station, false, true).records);
        EXPECT_TRUE(std::none_of(sorted.records.begin(), sorted.records.end(),
                                 [](const auto& r) { return r.first == 50; }));
    }
}

// The read takes every record at once; a commit by another station before the caller reads
// on makes it read the rest afresh from where the caller is.
TEST_F(SortedReadTest, ReadsOnFromItsPlaceAfterAnotherStationCommits) {
    station.file.setKeyOrderWhere(PODBOR_KEY, SOCIAL, 1);
    station.file.next();
    ASSERT_EQ(station.connection.errorCode(), 0);
    const std::int64_t first = station.record.number(NUM);
    ClientStation other(dir.path(), false);
    other.add(client(60, "Последний", 3000, 24, 70001, 1, 0));
    rawSql(queue.path(), "UPDATE Client SET SOCIAL = 2 WHERE NUM = 5");
    std::vector<std::int64_t> after;
    for (station.file.next(); station.connection.error().ok(); station.file.next()) {
        after.push_back(station.record.number(NUM));
    }
    EXPECT_EQ(station.connection.errorCode(), RecordNotAvailable);

    station.file.setKeyOrder(PODBOR_KEY);
    std::vector<std::int64_t> expected;
    bool past = false;
    for (station.file.next(); station.connection.error().ok(); station.file.next()) {
        if (past && station.record.number(SOCIAL) == 1) {
            expected.push_back(station.record.number(NUM));
        }
        past = past || station.record.number(NUM) == first;
    }
    EXPECT_EQ(after, expected);
    EXPECT_NE(std::find(after.begin(), after.end(), 60), after.end());
    EXPECT_EQ(std::find(after.begin(), after.end(), 5), after.end());
}

TEST_F(SortedReadTest, EndsWithAnyOtherOrderOrPlace) {
    station.file.setKeyOrderWhere(PODBOR_KEY, SOCIAL, 1);
    station.file.next();
    const std::string place = station.file.position(PODBOR_KEY);
    station.file.reset(place);
    std::size_t met = 0;
    for (station.file.next(); station.connection.error().ok(); station.file.next()) {
        ++met;
    }
    // from the place on in the key order itself: every record after it
    station.file.setKeyOrder(PODBOR_KEY);
    std::size_t all = 0;
    bool past = false;
    for (station.file.next(); station.connection.error().ok(); station.file.next()) {
        past = past || station.file.position(PODBOR_KEY) == place;
        all += past ? 1 : 0;
    }
    EXPECT_EQ(met, all);
}

TEST_F(SortedReadTest, RefusesAFieldThatIsNoWholeNumber) {
    for (const int field : {static_cast<int>(NOM), static_cast<int>(PLOB), 99}) {
        station.file.setKeyOrderWhere(PODBOR_KEY, field, 1);
        EXPECT_NE(station.connection.errorCode(), 0) << field;
    }
    station.file.setKeyOrderWhere(99, SOCIAL, 1);
    EXPECT_NE(station.connection.errorCode(), 0);
}

TEST_F(SortedReadTest, ScansTheTableOnceAndSortsWhatPasses) {
    const std::vector<QueryPlan> plans = explainSortedRead(station.file, PODBOR_KEY, SOCIAL);
    ASSERT_EQ(plans.size(), 12u); // from the start, a place or past its components; both ways; held or not
    for (const QueryPlan& plan : plans) {
        SCOPED_TRACE(plan.sql + "\n  -> " + plan.plan);
        EXPECT_EQ(plan.plan.find("SCAN "), 0u); // the table, in its own order
        EXPECT_NE(plan.plan.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos);
        EXPECT_EQ(plan.plan.find("INDEX"), std::string::npos);
    }
}

} // namespace
} // namespace fund::driver::testing
