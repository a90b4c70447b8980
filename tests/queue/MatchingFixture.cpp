/*
 * Builds, stores and reads back the records that the matching tests work on. The builders only
 * fill a record in memory; the add functions copy it into the record buffer of the shared state
 * and write it to the file from there. Adding or looking up a record therefore overwrites whatever
 * that buffer held before. A failed add ends only the add function, not the test that called it.
 */
#include "MatchingFixture.h"

#include <sqlite3.h>

namespace fund::testing {

using store::Base;
using store::FileId;

Base MatchingTest::client(int number, std::int64_t credit, Housing wants, Housing gives) {
    Base c;
    c.NUM = number;
    c.KREDIT = credit;
    c.SKREDIT = 12;
    c.SOCIAL = 1;
    c.KOLKOM = wants.rooms;
    c.ETAG = wants.floor;
    EXPECT_TRUE(c.REGION.setUtf8(wants.district));
    c.SDKOLKOM = gives.rooms;
    c.SDETAG = gives.floor;
    EXPECT_TRUE(c.SDREGION.setUtf8(gives.district));
    // SD follows from the rooms handed over: the default Housing has 0 rooms and gives SD 0, while
    // 2 rooms give SD 1.
    c.SD = gives.rooms != 0 ? 1 : 0;
    EXPECT_TRUE(c.NOM.setUtf8("Клиент " + std::to_string(number)));
    return c;
}

store::Novoe MatchingTest::building(const char* name, const char* district, store::Byte floor, int rooms,
                                    int free) {
    // Only the given room count gets figures, 10 built and `free` remaining; the counts for other
    // sizes keep their initial values.
    store::Novoe b;
    EXPECT_TRUE(b.NASVANIE.setUtf8(name));
    EXPECT_TRUE(b.ADRES.setUtf8(std::string("ул. ") + name));
    EXPECT_TRUE(b.REGION.setUtf8(district));
    b.CENAM2 = 150;
    b.ETAG = floor;
    *b.built(rooms) = 10;
    *b.remaining(rooms) = static_cast<store::Byte>(free);
    return b;
}

void MatchingTest::add(const Base& c) {
    state->BAS = c;
    state->file(FileId::Base).add();
    ASSERT_TRUE(state->error().ok()) << state->error().text;
}

void MatchingTest::add(const store::Novoe& b) {
    state->NOV = b;
    state->file(FileId::Novoe).add();
    ASSERT_TRUE(state->error().ok()) << state->error().text;
}

void MatchingTest::addPair(int number) {
    // The pair carries nothing but its number, which is enough to make that number taken.
    state->POD.clear();
    state->POD.N = number;
    state->file(FileId::Podbor).add();
    ASSERT_TRUE(state->error().ok()) << state->error().text;
}

Base MatchingTest::clientNumbered(int number) {
    state->BAS.clear();
    state->BAS.NUM = number;
    state->file(FileId::Base).get(Base::NUM_KEY);
    EXPECT_TRUE(state->error().ok()) << "client " << number;
    return state->BAS;
}

std::vector<std::tuple<int, int, int>> MatchingTest::pairs() {
    std::vector<std::tuple<int, int, int>> result;
    for (const store::Podbor& p : MatchingData::readPairs(*state)) {
        result.emplace_back(p.N.units(), p.NUM1.units(), p.NUM2.units());
    }
    return result;
}

std::vector<std::pair<int, std::string>> MatchingTest::variants() {
    std::vector<std::pair<int, std::string>> result;
    for (const store::Variant& v : MatchingData::readVariants(*state)) {
        result.emplace_back(v.NUM.units(), v.NASVANIE.utf8());
    }
    return result;
}

std::vector<std::string> MatchingTest::titlesShown() const {
    std::vector<std::string> titles;
    for (const auto& box : messages.shown()) {
        titles.push_back(box.title);
    }
    return titles;
}

void MatchingTest::handEdit(const char* file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / file).c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // EXPECT instead of ASSERT, so that the error text is freed and the database closed even when
    // the statement fails.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace fund::testing
