/*
 * Checks the keys, buffers and field positions declared for the data files. Clients are added in a
 * deliberately mixed order and then read back through one key at a time, so the expected number
 * lists show sorting, ties and records left out of a key. Further tests check that thread states
 * do not share buffers, that compiled filters follow the current buffer values, and that the named
 * position constants agree with the declarations.
 */
#include "StoreFixture.h"
#include "platform/expr/Expression.h"
#include "store/Globals.h"
#include "store/OpenFiles.h"

using namespace fund;
using namespace fund::store;
using fund::testing::StoreTest;

namespace {

// Opens the client list's files for each test. Podbor is among them, so the pair key can be tested
// without opening more.
class KeysTest : public StoreTest {
protected:
    ProcedureFiles files{*state, Procedure::BrowseBase};
    driver::File& base = state->file(FileId::Base);
};

} // namespace

TEST_F(KeysTest, UniqueKeysRefuseDuplicatesOtherKeysAcceptThem) {
    addClient(1, "Иванов", 100);
    addClient(2, "Иванов", 100);
    // The buffer still holds client 2, so only the number is changed back. The repeated surname
    // and credit were accepted before; the number is what clashes.
    state->BAS.NUM = 1;
    base.add();
    EXPECT_EQ(state->error().code, driver::CreatesDuplicateKey);

    driver::File& pairs = state->file(FileId::Podbor);
    state->POD.clear();
    state->POD.N = 7;
    pairs.add();
    ASSERT_TRUE(state->error().ok());
    // N is still 7 from the first add, so the second pair differs from it everywhere except in the
    // unique key.
    state->POD.NUM1 = 3; // everything else may repeat, the pair number may not
    pairs.add();
    EXPECT_EQ(state->error().code, driver::CreatesDuplicateKey);
}

TEST_F(KeysTest, OptionalKeysLeaveOutBlankAndZeroRecords) {
    addClient(1, "", 0);
    addClient(2, "Петров", 0);
    addClient(3, "", 500);
    // Client 2 alone has a surname and client 3 alone a credit, so each optional key holds a
    // single client, while the number key holds all three.
    EXPECT_EQ(clientsInOrder(Base::NOM_KEY), (std::vector<int>{2}));
    EXPECT_EQ(clientsInOrder(Base::KRE_KEY), (std::vector<int>{3}));
    // all queue fields zero: never met in the queue order
    EXPECT_EQ(clientsInOrder(Base::PODBOR_KEY), (std::vector<int>{3}));
    EXPECT_EQ(clientsInOrder(Base::NUM_KEY), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(base.records(), 3);
}

TEST_F(KeysTest, SurnamesIgnoreLetterCaseAndSortInAlphabetOrder) {
    addClient(1, "жуков");
    addClient(2, "ИВАНОВ");
    addClient(3, "Ёлкин");
    addClient(4, "иванов");
    addClient(5, "Абрамов");
    addClient(6, "Егоров");
    // Ё sorts with Е; the two Ивановs are equal and stay in record order
    EXPECT_EQ(clientsInOrder(Base::NOM_KEY), (std::vector<int>{5, 6, 3, 1, 2, 4}));

    state->BAS.clear();
    ASSERT_TRUE(state->BAS.NOM.setUtf8("ИвАнОв"));
    // Looking up an equal surname gives the first match in key order: clients 2 and 4 both match,
    // and 2 was added earlier.
    base.get(Base::NOM_KEY);
    ASSERT_TRUE(state->error().ok());
    EXPECT_EQ(state->BAS.NUM.units(), 2);
}

// Client 3 leads with credit 100 although its term is the longest. Among the credits of 300, term
// 6 puts client 4 next; at term 12 the clients with the last argument 1 come first, 2 before 5 in
// record order, and client 1 ends the list.
TEST_F(KeysTest, QueueOrderBreaksTiesWithHandedOverHousingFirst) {
    addClient(1, "", 300, 12, 0);
    addClient(2, "", 300, 12, 1);
    addClient(3, "", 100, 24, 0);
    addClient(4, "", 300, 6, 0);
    addClient(5, "", 300, 12, 1);
    EXPECT_EQ(clientsInOrder(Base::PODBOR_KEY), (std::vector<int>{3, 4, 2, 5, 1}));
}

TEST_F(KeysTest, TwoThreadStatesHaveTheirOwnBuffers) {
    addClient(1, "Первый");
    addClient(2, "Второй");
    ThreadState other(dir.path());
    ProcedureFiles otherFiles(other, Procedure::BrowsePodbor);
    other.file(FileId::Base).setKeyOrder(Base::NUM_KEY);
    other.file(FileId::Base).next();
    EXPECT_EQ(other.BAS.NUM.units(), 1);
    // `state` still holds the client it added last, number 2, though the other state has just read
    // number 1.
    EXPECT_EQ(state->BAS.NUM.units(), 2); // untouched by the other's read
    EXPECT_EQ(state->BAS.NOM.utf8(), "Второй");
}

TEST_F(KeysTest, FiltersReadThisThreadsBuffersAndTheSharedClientNumber) {
    // Both expressions are compiled once, before the values are set, and evaluated twice with
    // different buffers; they have to read the fields at evaluation time.
    auto byNumber = expr::Expression::compile("BAS:num=numg", state->scope);
    auto newHousing = expr::Expression::compile("(BAS:now~=0)", state->scope);
    ASSERT_TRUE(byNumber && newHousing) << byNumber.error.toString();
    setNumg(numbers::Decimal(2));
    state->BAS.NUM = 2;
    state->BAS.NOW = 0;
    EXPECT_TRUE(byNumber.expression->isTrue());
    EXPECT_FALSE(newHousing.expression->isTrue());
    state->BAS.NUM = 3;
    state->BAS.NOW = 1;
    EXPECT_FALSE(byNumber.expression->isTrue());
    EXPECT_TRUE(newHousing.expression->isTrue());
    // The number is shared beyond this test's state, so it is set back to zero or later tests
    // would find 2 in it.
    setNumg(numbers::Decimal(0));
}

// Guards the position constants against a change of layout: inserting or moving a field without
// adjusting its constant makes the label lookup disagree.
TEST(RecordLayouts, NamedFieldPositionsAreTheFieldsTheyName) {
    struct Case {
        const driver::FileDeclaration& declaration;
        int position;
        const char* label;
    };
    // For numbered groups the first position plus 4 must be the fifth field, which catches a field
    // slipped in between K1 and K5 or KO1 and KO5.
    const Case cases[] = {
        {Variant::declaration(), Variant::NUM_FIELD, "NUM"},
        {Variant::declaration(), Variant::NASVANIE_FIELD, "NASVANIE"},
        {Variant::declaration(), Variant::ADRES_FIELD, "ADRES"},
        {Variant::declaration(), Variant::CENAM2_FIELD, "CENAM2"},
        {Novoe::declaration(), Novoe::NASVANIE_FIELD, "NASVANIE"},
        {Novoe::declaration(), Novoe::ADRES_FIELD, "ADRES"},
        {Novoe::declaration(), Novoe::REGION_FIELD, "REGION"},
        {Novoe::declaration(), Novoe::CENAM2_FIELD, "CENAM2"},
        {Novoe::declaration(), Novoe::ETAG_FIELD, "ETAG"},
        {Novoe::declaration(), Novoe::K1_FIELD + 4, "K5"},
        {Novoe::declaration(), Novoe::KO1_FIELD + 4, "KO5"},
        {Region::declaration(), Region::REGION_FIELD, "REGION"},
        {Kredit::declaration(), Kredit::KREDIT_FIELD, "KREDIT"},
        {Podbor::declaration(), Podbor::N_FIELD, "N"},
        {Podbor::declaration(), Podbor::NUM1_FIELD, "NUM1"},
        {Podbor::declaration(), Podbor::NUM2_FIELD, "NUM2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.declaration.fieldIndex(c.label), c.position) << c.label;
    }
}
