/*
 * Checks the fund and credit totals that CreditBalance works out against records written to real
 * store files in temporary directories. A writing ThreadState fills its record buffer and adds it
 * to the file, then a reading state hands the same directory to CreditBalance. The fund comes from
 * the credit file, while the totals come from the client file, one for each key order. Expected
 * totals are either summed record by record or traced by hand through edits, with totalsComputed()
 * telling a kept total from a fresh one.
 */
#include "queue/CreditBalance.h"

#include "TempDir.h"
#include "platform/driver/File.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace fund;
using store::FileId;

namespace {

using Fill = std::function<void(store::Base&)>;

// A client in the queue: a credit and a term put him into the queue order.
Fill client(int number, const char* surname, int credit) {
    // ASSERT_TRUE needs a function returning void, so a failed assertion leaves only this lambda,
    // not the test that called it.
    return [=](store::Base& b) {
        ASSERT_TRUE(b.NUM.assign(number));
        ASSERT_TRUE(b.NOM.setUtf8(surname));
        ASSERT_TRUE(b.KREDIT.assign(credit));
        b.SKREDIT.assign(credit != 0 ? 12 : 0);
        b.SOCIAL = credit != 0 ? 2 : 0;
    };
}

class CreditBalanceTest : public ::testing::Test {
protected:
    fund::testing::TempDir dir;
    std::filesystem::path work = dir.path();

    void addClients(const std::vector<Fill>& clients) {
        store::ThreadState writer(work);
        store::ProcedureFiles files(writer, store::Procedure::BrowseBase);
        for (const Fill& fill : clients) {
            // The buffer is shared by successive adds, so without clearing it a fill that skips
            // the surname or date would inherit the previous client's.
            writer.BAS.clear();
            fill(writer.BAS);
            writer.file(FileId::Base).add();
            ASSERT_TRUE(writer.error().ok()) << writer.error().text;
        }
    }
};

} // namespace

TEST_F(CreditBalanceTest, FundIsTheLastNonZeroCreditInPhysicalOrder) {
    struct Case {
        std::vector<int> credits;
        int fund;
    };
    // A trailing zero does not reset the fund and a later credit replaces an earlier one: 900, 0,
    // 300, 0 gives 300. An empty file and one of zeros both give 0.
    const Case cases[] = {{{}, 0}, {{500, 0}, 500}, {{500, 700}, 700}, {{0, 0}, 0}, {{900, 0, 300, 0}, 300}};
    for (const Case& c : cases) {
        fund::testing::TempDir files;
        {
            store::ThreadState writer(files.path());
            store::ProcedureFiles open(writer, store::Procedure::BrowseKredit);
            for (int amount : c.credits) {
                ASSERT_TRUE(writer.KRE.KREDIT.assign(amount));
                writer.file(FileId::Kredit).add();
            }
        }
        store::ThreadState state(files.path());
        queue::CreditBalance balance;
        balance.readFund(state);
        EXPECT_EQ(balance.fondkr(), numbers::Decimal(c.fund)) << c.credits.size() << " credits";
        // readFund must give back its own opening of the credit file, since this state never
        // opened it.
        EXPECT_EQ(state.openCount(FileId::Kredit), 0);
    }
}

TEST_F(CreditBalanceTest, TotalsPassEqualsReadingEveryRecordOfEachKey) {
    std::vector<Fill> clients;
    for (int n = 1; n <= 40; ++n) {
        clients.push_back([n](store::Base& b) {
            ASSERT_TRUE(b.NUM.assign(n));
            // The differing divisors leave surname, credit, term and date blank on different
            // clients, so orders that leave out blank keys cover different sets of records.
            if (n % 3 != 0) {
                ASSERT_TRUE(b.NOM.setUtf8("Клиент" + std::to_string(n)));
            }
            ASSERT_TRUE(b.KREDIT.assign(n % 4 == 0 ? 0 : n * 1000));
            b.SKREDIT.assign(n % 5 == 0 ? 0 : n);
            if (n % 7 != 0) {
                b.DATA = dates::Date::fromDayNumber(70000 + n);
            }
        });
    }
    addClients(clients);
    store::ThreadState state(work);
    store::ProcedureFiles files(state, store::Procedure::BrowseBase);
    driver::File& file = state.file(FileId::Base);
    for (int key : {store::Base::PODBOR_KEY, store::Base::NOM_KEY, store::Base::KRE_KEY, store::Base::SKR_KEY,
                    store::Base::DAT_KEY, store::Base::NUM_KEY}) {
        double sum = 0.0;
        file.setKeyOrder(key);
        // Reading past the last record sets the error that ends this loop, so totalsPass below
        // starts with that error still set.
        for (file.next(); state.error().ok(); file.next()) {
            sum += static_cast<double>(state.BAS.KREDIT.value().units());
        }
        queue::CreditBalance balance;
        ASSERT_TRUE(balance.totalsPass(state, key));
        EXPECT_EQ(balance.sumkr(), numbers::Decimal(static_cast<std::int64_t>(sum))) << "key " << key;
    }
}

// Each order's total is kept until the client file changes, whoever changes it: this
// connection (also inside a transaction, and back again on a rollback) or another station.
TEST_F(CreditBalanceTest, TotalsAreWorkedOutAgainOnlyWhenTheClientFileChanged) {
    addClients({client(1, "Иванов", 300000), client(2, "", 400000)});
    store::ThreadState state(work);
    store::ProcedureFiles files(state, store::Procedure::BrowseBase);
    store::ThreadState other(work);
    store::ProcedureFiles otherFiles(other, store::Procedure::BrowseBase);
    queue::CreditBalance balance;
    auto total = [&](int key) {
        EXPECT_TRUE(balance.totalsPass(state, key));
        // Units are hundredths here, so dividing by 100 gives back the whole amounts the clients
        // were given.
        return balance.sumkr().units() / 100;
    };
    auto setCredit = [](store::ThreadState& s, int num, int credit) {
        s.BAS.clear();
        s.BAS.NUM = num;
        // The get fills the buffer with the stored client, so the new credit must be set after it
        // and before the rewrite.
        s.file(FileId::Base).get(store::Base::NUM_KEY);
        s.BAS.KREDIT = credit;
        s.file(FileId::Base).rewrite();
        ASSERT_TRUE(s.error().ok());
    };
    EXPECT_EQ(total(store::Base::PODBOR_KEY), 700000);
    // The client without a surname is missing from the surname order, so only 300000 of the 700000
    // is counted.
    EXPECT_EQ(total(store::Base::NOM_KEY), 300000);
    EXPECT_EQ(total(store::Base::PODBOR_KEY), 700000);
    EXPECT_EQ(total(store::Base::NOM_KEY), 300000);
    // Four requests over two orders cost two passes, because the repeats are answered from the
    // kept totals.
    EXPECT_EQ(balance.totalsComputed(), 2);

    setCredit(other, 1, 100000); // another station, committed at once
    // One write makes both kept totals stale: 100000 by surname, and 100000 + 400000 = 500000 in
    // the other order.
    EXPECT_EQ(total(store::Base::NOM_KEY), 100000);
    EXPECT_EQ(total(store::Base::PODBOR_KEY), 500000);
    EXPECT_EQ(balance.totalsComputed(), 4);

    driver::File* written[] = {&state.file(FileId::Base)};
    state.connection().beginTransaction(written, 2);
    setCredit(state, 2, 0);
    EXPECT_EQ(total(store::Base::PODBOR_KEY), 100000);
    state.connection().rollback();
    EXPECT_EQ(total(store::Base::PODBOR_KEY), 500000);
    // The count goes from 4 to 5 for the uncommitted edit and to 6 after the rollback, so the
    // total from inside the transaction is not reused.
    EXPECT_EQ(balance.totalsComputed(), 6);
}
