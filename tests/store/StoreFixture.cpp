/*
 * Puts clients into the Base file and reads them back through one shared record buffer,
 * state->BAS, which add() takes the record from and next() fills. Each store step is checked
 * against the state's error code, so a failed call shows up as a test failure.
 */
#include "StoreFixture.h"

#include "store/OpenFiles.h"

namespace fund::testing {

void StoreTest::addClient(int num, const std::string& surname, std::int64_t credit, int term, int sd) {
    store::Base& b = state->BAS;
    b.clear();
    b.NUM = num;
    EXPECT_TRUE(b.NOM.setUtf8(surname));
    b.KREDIT = credit;
    b.SKREDIT = term;
    b.SD = static_cast<store::Byte>(sd);
    state->file(store::FileId::Base).add();
    EXPECT_EQ(state->error().code, 0) << state->error().text;
}

std::vector<int> StoreTest::clientsInOrder(int key) {
    std::vector<int> nums;
    driver::File& base = state->file(store::FileId::Base);
    base.setKeyOrder(key);
    for (base.next(); state->error().ok(); base.next()) {
        nums.push_back(static_cast<int>(state->BAS.NUM.units()));
    }
    // The loop stops at whatever error comes first; only running out of records is the expected
    // end.
    EXPECT_EQ(state->error().code, driver::RecordNotAvailable);
    return nums;
}

std::vector<std::string> StoreTest::titlesShown() const {
    std::vector<std::string> titles;
    for (const auto& box : messages.shown()) {
        titles.push_back(box.title);
    }
    return titles;
}

} // namespace fund::testing
