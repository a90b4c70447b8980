// Reading in every order: which records a key holds, how it orders them, and the
// next/previous/position/reset/reget rules.

#include "ClientFile.h"
#include "RawSql.h"
#include "platform/driver/Position.h"
#include "platform/driver/QueryPlan.h"
#include "platform/text/Cp1251.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace fund::driver::testing {
namespace {

// Lies outside the key numbers, which start at 0 and index the declaration's keys. walkName relies
// on the value being exactly -1.
constexpr int Physical = -1;

// Reads a whole order from one end: after the order is set, the first next gives the first record
// and the first previous gives the last. The walk must stop with RecordNotAvailable, so any other
// error fails the test instead of passing as a short list.
std::vector<std::int64_t> scan(File& file, int order, bool forward) {
    if (order == Physical) {
        file.setPhysicalOrder();
    } else {
        file.setKeyOrder(order);
    }
    std::vector<std::int64_t> nums;
    for (;;) {
        forward ? file.next() : file.previous();
        if (file.connection().errorCode() != 0) {
            EXPECT_EQ(file.connection().errorCode(), RecordNotAvailable);
            break;
        }
        nums.push_back(file.buffer().number(NUM));
    }
    return nums;
}

// One step in either direction, folded into a single integer: the record's number, or the error
// code negated. The two cannot be confused as long as the records stepped on have no negative
// numbers.
std::int64_t numAfter(File& file, bool forward) {
    forward ? file.next() : file.previous();
    return file.connection().errorCode() == 0 ? file.buffer().number(NUM) : -file.connection().errorCode();
}

class KeyOrderTest : public ::testing::Test {
protected:
    TempDir dir;
    // Declared after dir, so it is destroyed first and the files are closed before their directory
    // goes.
    ClientStation station{dir.path()};
};

TEST_F(KeyOrderTest, FieldsRoundTripThroughTheFile) {
    const Client written = client(42, "Щукина-Ёлкина", 1234567, 360, 73000, 2, 1, -12345);
    station.add(written);
    // Emptying the buffer makes the comparison below prove that get filled it from the file;
    // otherwise the values from the add could still be there.
    station.record.clear();
    station.record.setNumber(NUM, 42);
    station.file.get(NUM_KEY);
    ASSERT_EQ(station.connection.errorCode(), 0);
    EXPECT_EQ(take(station.record), written);
    // The text comes back padded to its width, as the buffer keeps it.
    EXPECT_EQ(station.record.text(NOM).size(), 20u);
}

TEST_F(KeyOrderTest, OptionalKeysLeaveOutBlankAndZeroRecords) {
    station.add(client(1, "Иванов", 1000, 12, 70000, 1, 0, 150));
    station.add(client(2, "", 0, 0, 0, 0, 0, 0));       // in no key but NUM_KEY
    station.add(client(0, "Петров", 0, 0, 0, 0, 1, 0)); // SD alone puts it in the queue key
    station.add(client(0, "", 0, 0, 0, 0, 0, 0));       // a second zero number is no duplicate

    // Physical order leaves nothing out and follows the order of adding, so both records with
    // number 0 appear at the end.
    EXPECT_EQ(scan(station.file, Physical, true), (std::vector<std::int64_t>{1, 2, 0, 0}));
    EXPECT_EQ(scan(station.file, NUM_KEY, true), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(scan(station.file, NOM_KEY, true), (std::vector<std::int64_t>{1, 0}));
    // The record with only SD set comes first because its KREDIT of 0 sorts before 1000.
    EXPECT_EQ(scan(station.file, PODBOR_KEY, true), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(scan(station.file, PLOB_KEY, true), (std::vector<std::int64_t>{1}));
    // The count takes in records that are missing from some or all keys, such as the blank one
    // added last.
    EXPECT_EQ(station.file.records(), 4);
}

TEST_F(KeyOrderTest, TextKeyIgnoresLetterCaseCyrillicIncluded) {
    const std::vector<std::string> names = {"ёлкин", "Борисов", "ЕЛКИН",   "абрамов", "Smith",  "ELKIN",
                                            "smith", "Ёлкина",  "бОРИСОВ", "Яковлев", "Абрамов"};
    // Numbers are given from 1 in the order of adding, so the list expected below reads as places
    // in names: 6 is ELKIN, then 5 and 7 are the two spellings of Smith.
    for (std::size_t i = 0; i < names.size(); ++i) {
        station.add(client(static_cast<std::int64_t>(i + 1), names[i]));
    }
    // Latin before Cyrillic, Ё with Е, equal names in the order they were added.
    EXPECT_EQ(scan(station.file, NOM_KEY, true),
              (std::vector<std::int64_t>{6, 5, 7, 4, 11, 2, 9, 1, 3, 8, 10}));

    station.record.clear();
    // The buffer holds Cp1251 text, so a Cyrillic literal has to be converted before it goes in.
    station.record.setText(NOM, *text::toCp1251("ЁЛКИН"));
    station.file.get(NOM_KEY);
    ASSERT_EQ(station.connection.errorCode(), 0);
    // The value matches records 1 and 3, which differ from it in case or in Ё against Е. Get stops
    // on the one added first, and next then gives the other equal one.
    EXPECT_EQ(station.record.number(NUM), 1);
    EXPECT_EQ(numAfter(station.file, true), 3);
}

// Taking record 5 as the base, 4 has a higher SOCIAL, 3 a later DATA, 2 a larger SKREDIT and 1 a
// larger KREDIT. Each outranks the one before it because an earlier part decides first. Record 6
// differs from 5 only in SD, 1 against 0, and comes first because that part runs downwards.
TEST_F(KeyOrderTest, QueueKeyOrdersByItsPartsWithDescendingTieBreaker) {
    station.add(client(1, "", 2000, 12, 70000, 1, 0));
    station.add(client(2, "", 1000, 24, 70000, 1, 0));
    station.add(client(3, "", 1000, 12, 70001, 1, 1));
    station.add(client(4, "", 1000, 12, 70000, 2, 1));
    station.add(client(5, "", 1000, 12, 70000, 1, 0));
    station.add(client(6, "", 1000, 12, 70000, 1, 1));
    EXPECT_EQ(scan(station.file, PODBOR_KEY, true), (std::vector<std::int64_t>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(scan(station.file, PODBOR_KEY, false), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(KeyOrderTest, DuplicateOnUniqueKeyFailsAndOtherKeysAcceptDuplicates) {
    station.add(client(1, "Иванов", 1000, 12, 70000, 1, 0, 150));
    // Repeats everything but NUM, so it is accepted only if the other keys allow duplicates.
    station.add(client(2, "Иванов", 1000, 12, 70000, 1, 0, 150));

    put(station.record, client(1, "Другой"));
    station.file.add();
    EXPECT_EQ(station.connection.errorCode(), CreatesDuplicateKey);
    EXPECT_EQ(station.connection.error().text, "Creates Duplicate Key");

    // The same rule is tried through rewrite: record 2 is read, then given the number that record
    // 1 holds. It also shows that the station can go on working after the refused add.
    station.record.setNumber(NUM, 2);
    station.file.get(NUM_KEY);
    station.record.setNumber(NUM, 1);
    station.file.rewrite();
    EXPECT_EQ(station.connection.errorCode(), CreatesDuplicateKey);
    // Neither refused write left a trace: there is no third record, and number 2 has not turned
    // into 1.
    EXPECT_EQ(scan(station.file, Physical, true), (std::vector<std::int64_t>{1, 2}));
}

// Equal surnames give the record added first, whatever the letter case. A value that is in no
// entry of the key gives RecordNotFound.
TEST_F(KeyOrderTest, GetFindsTheFirstEqualRecordOrFailsWith35) {
    station.add(client(5, "Петров"));
    station.add(client(6, "петров"));
    station.record.clear();
    station.record.setText(NOM, *text::toCp1251("ПЕТРОВ"));
    station.file.get(NOM_KEY);
    EXPECT_EQ(station.record.number(NUM), 5);

    station.record.setNumber(NUM, 7);
    station.file.get(NUM_KEY);
    EXPECT_EQ(station.connection.errorCode(), RecordNotFound);
    EXPECT_EQ(station.record.number(NUM), 7); // the buffer keeps what the caller put in
    station.record.clear();
    station.file.get(NOM_KEY); // a blank surname has no entry in the optional key
    EXPECT_EQ(station.connection.errorCode(), RecordNotFound);
}

TEST_F(KeyOrderTest, SetKeyValueStartsAtTheFirstRecordNotBelowTheValue) {
    // In NOM_KEY these records run 10, 30, 20, 40. In PODBOR_KEY they run 10, 40, 20, 30: SKREDIT
    // is 1, 2, 2, 3, and of the two with 2, number 40 comes first because its SD is 1.
    for (std::int64_t n : {10, 20, 30}) {
        station.add(client(n, n == 20 ? "Петров" : "Иванов", 1000, n / 10, 70000, 1, 0));
    }
    station.add(client(40, "петров", 1000, 2, 70000, 1, 1));
    struct Case {
        int key;
        Client value;
        // Number expected from the first read forwards after the value is set, and below it from
        // the first read backwards. A negative value is an error code, as numAfter returns it.
        std::int64_t next;
        std::int64_t previous;
    };
    // A value equal to a record gives that record both ways, as NUM 20 does. If several are equal,
    // each direction enters the group at its own end: ПЕТРОВ gives 20 forwards and 40 backwards. A
    // value between records gives its neighbours: 15 gives 20 and 10. Past either end, one of the
    // directions fails.
    const std::vector<Case> cases = {
        {NUM_KEY, client(15), 20, 10},
        {NUM_KEY, client(20), 20, 20},
        {NUM_KEY, client(5), 10, -RecordNotAvailable},
        {NUM_KEY, client(45), -RecordNotAvailable, 40},
        {NOM_KEY, client(0, "ПЕТРОВ"), 20, 40},
        {NOM_KEY, client(0, "Пе"), 20, 30},
        {PODBOR_KEY, client(0, "", 1000, 2, 70000, 1, 1), 40, 40},
        {PODBOR_KEY, client(0, "", 1000, 2, 70000, 1, 0), 20, 20},
        {PODBOR_KEY, client(0, "", 1000, 2, 70000, 0, 0), 40, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << " value " << c.value);
        put(station.record, c.value);
        station.file.setKeyValue(c.key);
        EXPECT_EQ(numAfter(station.file, true), c.next);
        // The forward read has replaced the buffer and moved the place, so both are set again
        // before the backward read.
        put(station.record, c.value);
        station.file.setKeyValue(c.key);
        EXPECT_EQ(numAfter(station.file, false), c.previous);
    }
}

TEST_F(KeyOrderTest, ErasedRecordLeavesItsPlaceBetweenItsNeighbours) {
    for (std::int64_t n : {1, 2, 3}) {
        station.add(client(n));
    }
    station.file.setKeyOrder(NUM_KEY);
    station.file.next();
    station.file.next();
    // Saved while record 2 is still there, as position returns an empty string once the record
    // held has been erased.
    const std::string place = station.file.position(NUM_KEY);
    station.file.erase();
    ASSERT_EQ(station.connection.errorCode(), 0);
    EXPECT_EQ(station.file.position(NUM_KEY), "");
    // The scan goes on from where record 2 stood, so erasing while walking a key does not skip or
    // repeat a neighbour.
    EXPECT_EQ(numAfter(station.file, true), 3);

    station.file.reget(place);
    EXPECT_EQ(station.connection.errorCode(), RecordNotFound);
    // Reget needs the record itself and fails. Reset needs only the place, so it still works, with
    // 1 on one side and 3 on the other.
    station.file.reset(place);
    EXPECT_EQ(numAfter(station.file, false), 1);
    station.file.reset(place);
    EXPECT_EQ(numAfter(station.file, true), 3);
}

TEST_F(KeyOrderTest, SumsAndCounts) {
    station.add(client(1, "A", 1000, 0, 0, 0, 0, 125));
    station.add(client(2, "", 2500, 0, 0, 0, 0, 10));
    station.add(client(3, "B", 0, 0, 0, 0, 0, -35));
    // Adds up to 125 + 10 - 35, so negative amounts are counted with their sign.
    EXPECT_EQ(station.file.sumOverKey(PLOB, PLOB_KEY), 100);
    EXPECT_EQ(station.file.sumOverKey(KREDIT, NOM_KEY), 1000); // the blank surname is not in NOM_KEY
    EXPECT_EQ(station.file.sumOverKey(KREDIT, NUM_KEY), 3500);
    EXPECT_EQ(station.file.records(), 3);
    // NOM is a text field and cannot be summed, which is reported as an error on the connection.
    station.file.sumOverKey(NOM, NUM_KEY);
    EXPECT_EQ(station.connection.errorCode(), FileSystemError);
}

TEST_F(KeyOrderTest, EveryReadingQueryUsesItsIndex) {
    const std::vector<QueryPlan> plans = explainQueries(station.file);
    // eight a key and four for the physical order, each also as read when no record is held
    ASSERT_EQ(plans.size(), (clientDeclaration().keys.size() * 8 + 4) * 2);
    for (const QueryPlan& plan : plans) {
        SCOPED_TRACE(plan.sql + "\n  -> " + plan.plan);
        EXPECT_EQ(plan.plan.find("TEMP B-TREE"), std::string::npos);
        if (plan.key >= 0) {
            const std::string index =
                "CLIENT_" + clientDeclaration().keys[static_cast<std::size_t>(plan.key)].label;
            EXPECT_NE(plan.plan.find("INDEX " + index), std::string::npos);
        } else {
            EXPECT_EQ(plan.plan.find("INDEX"), std::string::npos);
        }
    }
}

// --- every order, with and without quick scans: the same walk must give the same records

// A key field hand-edited to a value of another kind than declared sits in the index where
// SQLite puts that kind (a text after every number): a scan must go on from there, not from
// the value the buffer got, or it meets records again for ever or passes some by.
struct EditedFile {
    EditedFile() {
        ClientStation made(dir.path());
        for (int i = 1; i <= 41; ++i) {
            made.add(client(i, "Клиент " + std::to_string(i % 9), 1000 * (1 + i % 4), 12 * (i % 3),
                            70000 + i % 2, 1 + i % 5, i % 2, 1225 + i % 7));
        }
    }
    std::filesystem::path path() const { return dir.path() / "CLIENT.db"; }

    // The rowids as the key's index orders them over the values stored.
    std::vector<std::int64_t> indexOrder(const char* orderBy, const char* where, bool forward) const {
        std::vector<std::int64_t> rowids = rawNumbers(path(), std::string("SELECT rowid FROM Client WHERE ") +
                                                                  where + " ORDER BY " + orderBy + ", rowid");
        if (!forward) {
            std::reverse(rowids.begin(), rowids.end());
        }
        return rowids;
    }

    static std::int64_t rowidHere(File& file) {
        return Position::decode(file.position(), Schema(clientDeclaration()))->rowid;
    }

    // Every record met, read in `pageSize` records from a saved place each (0: in one go).
    static std::vector<std::int64_t> read(File& file, int key, bool forward, std::size_t pageSize) {
        std::vector<std::int64_t> met;
        std::string place;
        file.setKeyOrder(key);
        for (bool more = true; more && met.size() < 500;) {
            if (!place.empty()) {
                // another read in between, as a list page does before it is turned
                file.setPhysicalOrder();
                file.next();
                file.reset(place);
                forward ? file.next() : file.previous(); // the last record of the page before
            }
            for (std::size_t n = 0; (pageSize == 0 || n < pageSize) && met.size() < 500; ++n) {
                forward ? file.next() : file.previous();
                if (file.connection().errorCode() != 0) {
                    EXPECT_EQ(file.connection().errorCode(), RecordNotAvailable);
                    more = false;
                    break;
                }
                met.push_back(rowidHere(file));
            }
            place = file.position(key);
        }
        return met;
    }

    TempDir dir;
};

TEST(HandEditedKeyTest, EveryRecordIsMetOnceInTheIndexOrder) {
    const char* podbor = "KREDIT, SKREDIT, DATA, SOCIAL, -SD";
    const char* inQueue = "(KREDIT <> 0 OR SKREDIT <> 0 OR DATA <> 0 OR SOCIAL <> 0 OR SD <> 0)";
    struct Case {
        const char* what;
        const char* sql;
        int key;
        const char* orderBy;
        const char* where;
    };
    const Case cases[] = {
        {"a text in a number", "UPDATE Client SET KREDIT = 'many' WHERE NUM IN (7, 20)", PODBOR_KEY, podbor,
         inQueue},
        {"a REAL in a whole number", "UPDATE Client SET KREDIT = 2000.5 WHERE NUM IN (7, 20)", PODBOR_KEY,
         podbor, inQueue},
        {"a blob in a number", "UPDATE Client SET SOCIAL = x'01' WHERE NUM = 7", PODBOR_KEY, podbor, inQueue},
        {"a text in a descending part", "UPDATE Client SET SD = 'x' WHERE NUM IN (8, 21)", PODBOR_KEY, podbor,
         inQueue},
        {"a REAL in a descending part", "UPDATE Client SET SD = 0.5 WHERE NUM IN (8, 21)", PODBOR_KEY, podbor,
         inQueue},
        {"a text in the unique number", "UPDATE Client SET NUM = 'many' WHERE NUM = 9", NUM_KEY, "NUM",
         "NUM <> 0"},
        {"a REAL in the unique number", "UPDATE Client SET NUM = 9.5 WHERE NUM = 9", NUM_KEY, "NUM",
         "NUM <> 0"},
        {"a text in a decimal with places", "UPDATE Client SET PLOB = 'lots' WHERE NUM IN (3, 30)", PLOB_KEY,
         "PLOB", "PLOB <> 0"},
        {"a number in a text", "UPDATE Client SET NOM = 12, _ci_NOM = 12 WHERE NUM = 4", NOM_KEY, "_ci_NOM",
         "NOM <> ''"},
        {"a blob in a folded text", "UPDATE Client SET _ci_NOM = x'C0C1' WHERE NUM = 4", NOM_KEY, "_ci_NOM",
         "NOM <> ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditedFile edited;
        rawSql(edited.path(), c.sql);
        ClientStation station(edited.dir.path(), false);
        for (const bool forward : {true, false}) {
            const std::vector<std::int64_t> want = edited.indexOrder(c.orderBy, c.where, forward);
            ASSERT_GT(want.size(), 30u);
            for (const std::size_t page : {std::size_t{0}, std::size_t{4}, std::size_t{13}}) {
                SCOPED_TRACE(::testing::Message()
                             << (forward ? "forward" : "backward") << ", pages of " << page);
                EXPECT_EQ(EditedFile::read(station.file, c.key, forward, page), want);
            }
        }
    }
}

struct Walk {
    // A key number, or Physical.
    int order;
    bool quickScan;
};

class OrderWalkTest : public ::testing::TestWithParam<Walk> {
protected:
    void SetUp() override {
        // Duplicates in every key, names with the position's separators, values that are
        // blank for some keys only.
        const std::vector<std::string> names = {
            "Иванов", "иванов", "", "Smith|Wesson %20", "Ёлкин", "Елкин", "Абрамов", "  x", "Zz"};
        // A fixed seed and hand-written arithmetic give the same 45 clients on each run, so a
        // failing walk can be repeated.
        std::uint32_t seed = 7;
        auto pick = [&seed](std::uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            // The upper bits are used because the low bits of such a generator repeat after very
            // few steps.
            return (seed >> 16) % n;
        };
        for (int i = 0; i < 45; ++i) {
            Client c;
            // Runs down from 1000 to 692, so the numbers are unique and never zero, and NUM_KEY
            // order is the exact reverse of the order of adding. A walk that mixed up the two
            // would be noticed.
            c.num = 1000 - 7 * i;
            c.nom = names[pick(static_cast<std::uint32_t>(names.size()))];
            c.kredit = pick(3) * 1000;
            c.skredit = pick(3) * 12;
            c.data = pick(2) == 0 ? 0 : 70000 + pick(2);
            c.social = pick(3);
            c.sd = pick(2);
            c.plob = std::vector<std::int64_t>{0, 150, 1225, -300}[pick(4)];
            // Kept in the order of adding, which expected relies on both for physical order and
            // for ties.
            m_clients.push_back(c);
            station.add(c);
        }
        station.file.sendCommand(GetParam().quickScan ? "QUICKSCAN=on" : "QUICKSCAN=off");
    }

    // The order the key should give, worked out here independently of the index.
    std::vector<std::int64_t> expected() const {
        std::vector<std::size_t> rows;
        for (std::size_t i = 0; i < m_clients.size(); ++i) {
            const Client& c = m_clients[i];
            // Repeats the rule of each optional key: a record is left out when all the key's parts
            // are blank or zero. Physical order takes all of them.
            const bool inKey = GetParam().order == NUM_KEY   ? c.num != 0
                               : GetParam().order == NOM_KEY ? !c.nom.empty()
                               : GetParam().order == PODBOR_KEY
                                   ? (c.kredit || c.skredit || c.data || c.social || c.sd)
                               : GetParam().order == PLOB_KEY ? c.plob != 0
                                                              : true;
            if (inKey) {
                rows.push_back(i);
            }
        }
        auto tuple = [this](std::size_t i) {
            const Client& c = m_clients[i];
            // SD is negated because it is the one part that runs downwards, so an ordinary tuple
            // comparison gives the key's order.
            return std::make_tuple(c.kredit, c.skredit, c.data, c.social, -c.sd);
        };
        // The sort has to be stable: records with equal key values must stay in the order of
        // adding, which is how the file breaks ties. For physical order the comparison is false
        // throughout, so the rows stay as they were.
        std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
            const Client& x = m_clients[a];
            const Client& y = m_clients[b];
            switch (GetParam().order) {
            case NUM_KEY:
                return x.num < y.num;
            case NOM_KEY:
                return text::compareNoCase(*text::toCp1251(x.nom), *text::toCp1251(y.nom)) < 0;
            case PODBOR_KEY:
                return tuple(a) < tuple(b);
            case PLOB_KEY:
                return x.plob < y.plob;
            default:
                return false;
            }
        });
        std::vector<std::int64_t> nums;
        for (std::size_t i : rows) {
            nums.push_back(m_clients[i].num);
        }
        return nums;
    }

    // Gives the current place in the order under test; physical order has its own form of the
    // call, without a key.
    std::string positionHere() const {
        return GetParam().order == Physical ? station.file.position()
                                            : station.file.position(GetParam().order);
    }

    TempDir dir;
    ClientStation station{dir.path()};
    std::vector<Client> m_clients;
};

TEST_P(OrderWalkTest, ScansBothWaysAndStopsAtTheEnds) {
    const std::vector<std::int64_t> want = expected();
    // The steps below use the second record and the last but one. On an empty or one-record list
    // those indexes would run outside it, and two records would hardly test a walk.
    ASSERT_GE(want.size(), 3u);
    File& file = station.file;
    const int order = GetParam().order;

    EXPECT_EQ(scan(file, order, true), want);
    EXPECT_TRUE(file.eof());
    // The failed read left the place on the last record.
    EXPECT_EQ(numAfter(file, false), want[want.size() - 2]);

    std::vector<std::int64_t> backward = want;
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(scan(file, order, false), backward);
    // The same rule holds at the front: the failed previous left the place on the first record, so
    // next gives the second.
    EXPECT_EQ(numAfter(file, true), want[1]);

    // Setting the order again starts the walk afresh. With at least three records, one read cannot
    // have reached the end.
    order == Physical ? file.setPhysicalOrder() : file.setKeyOrder(order);
    file.next();
    EXPECT_FALSE(file.eof());
    EXPECT_EQ(numAfter(file, true), want[1]);
}

// Saves the place of each record along the walk, then returns to each in both ways. After reset,
// the first read in either direction gives the record itself. After reget the record has already
// been read, so the first read gives its neighbour.
TEST_P(OrderWalkTest, PositionsResetAndRegetRoundTrip) {
    const std::vector<std::int64_t> want = expected();
    File& file = station.file;
    const int order = GetParam().order;
    std::vector<std::string> places;
    order == Physical ? file.setPhysicalOrder() : file.setKeyOrder(order);
    for (std::size_t i = 0; i < want.size(); ++i) {
        file.next();
        const std::string place = positionHere();
        ASSERT_LE(place.size(), 512u);
        // A place must contain no blank although names such as "Smith|Wesson %20" do, since the
        // trailing blanks of a padded copy could not otherwise be told from the place itself.
        ASSERT_EQ(place.find(' '), std::string::npos);
        places.push_back(place);
    }
    // Serves for both ends: a step before the first record and one after the last fail with the
    // same code.
    const std::int64_t beforeFirst = -RecordNotAvailable;
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "record " << i << " at " << places[i]);
        const std::int64_t before = i > 0 ? want[i - 1] : beforeFirst;
        const std::int64_t after = i + 1 < want.size() ? want[i + 1] : beforeFirst;

        file.reset(places[i]);
        EXPECT_EQ(numAfter(file, true), want[i]);
        EXPECT_EQ(numAfter(file, true), after);
        file.reset(places[i]);
        EXPECT_EQ(numAfter(file, false), want[i]);
        EXPECT_EQ(numAfter(file, false), before);

        // A saved place may come back blank-padded from a fixed-width field.
        file.reget(places[i] + "    ");
        ASSERT_EQ(file.connection().errorCode(), 0);
        EXPECT_EQ(file.buffer().number(NUM), want[i]);
        // The place comes out the same as the one put in without its padding, so it can be saved
        // and used again any number of times.
        EXPECT_EQ(positionHere(), places[i]);
        EXPECT_EQ(numAfter(file, true), after);
        // The step forward has left the record, so it has to be read again before the step back is
        // tried.
        file.reget(places[i]);
        EXPECT_EQ(numAfter(file, false), before);
    }
}

// Physical is -1, so adding one puts it at the head of the table and NUM_KEY at index 1. A key
// added to the walks needs its name here in the same position, or the lookup runs past the table.
std::string walkName(const ::testing::TestParamInfo<Walk>& info) {
    static const char* names[] = {"Physical", "NumKey", "NomKey", "PodborKey", "PlobKey"};
    return std::string(names[info.param.order + 1]) + (info.param.quickScan ? "QuickScan" : "SmallBatches");
}

// Each order runs twice, with quick scans on and off, against the same expected list. The setting
// may change how records are fetched but not which ones come or in what order.
INSTANTIATE_TEST_SUITE_P(EveryOrder, OrderWalkTest,
                         ::testing::Values(Walk{Physical, false}, Walk{Physical, true}, Walk{NUM_KEY, false},
                                           Walk{NUM_KEY, true}, Walk{NOM_KEY, false}, Walk{NOM_KEY, true},
                                           Walk{PODBOR_KEY, false}, Walk{PODBOR_KEY, true},
                                           Walk{PLOB_KEY, false}, Walk{PLOB_KEY, true}),
                         walkName);

} // namespace
} // namespace fund::driver::testing
