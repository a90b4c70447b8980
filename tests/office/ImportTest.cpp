/*
 * Checks the import of clients from a sheet, which goes in two steps: CheckClients turns the table
 * from ReadSheet into a plan of good and refused rows, and StoreClients writes that plan. The
 * tests look at the plan first and then at the stored files, read through a state of their own.
 * They cover a file of mixed rows, a failure at each write in turn, unusable files, and the CSV
 * reader by itself.
 */
#include "TempDir.h"
#include "office/ClientImport.h"
#include "office/SheetReader.h"
#include "platform/driver/Errors.h"
#include "platform/driver/FaultInjection.h"
#include "platform/driver/File.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <gtest/gtest.h>

namespace fund::office {
namespace {

namespace fs = std::filesystem;
using fund::testing::TempDir;

const fs::path mixedFile = fs::path(FUND_TEST_SOURCE_DIR) / "clients-good-and-bad.csv";

struct Stored {
    int num;
    std::string surname;
};

class Import : public ::testing::Test {
public:
    void SetUp() override {
        store::ThreadState state(dir.path());
        const store::ProcedureFiles files(state, store::Procedure::UpdateBase);
        // The gap between 2 and 7 tells numbering after the last client from filling free numbers:
        // the next one must be 8, not 3.
        for (int n : {1, 2, 7}) {
            state.BAS.clear();
            state.BAS.NUM = numbers::Decimal(n);
            (void)state.BAS.NOM.setUtf8("Прежний");
            state.file(store::FileId::Base).add();
        }
        (void)state.REG.REGION.setUtf8("Советский");
        state.file(store::FileId::Region).add();
    }
    std::vector<Stored> clients() {
        store::ThreadState state(dir.path());
        const store::ProcedureFiles files(state, store::Procedure::UpdateBase);
        std::vector<Stored> out;
        driver::File& base = state.file(store::FileId::Base);
        base.setKeyOrder(store::Base::NUM_KEY);
        // The walk stops when next leaves an error in the state, which is also how the end of the
        // file shows.
        for (base.next(); state.error().ok(); base.next()) {
            out.push_back({static_cast<int>(state.BAS.NUM.value().units()), state.BAS.NOM.utf8()});
        }
        return out;
    }
    std::int64_t districts() {
        store::ThreadState state(dir.path());
        const store::ProcedureFiles files(state, store::Procedure::UpdateRegion);
        return state.file(store::FileId::Region).records();
    }
    // With this empty body the class is not abstract, so the fault test can create plain Import
    // objects, one fresh directory for each failing write.
    void TestBody() override {}
    TempDir dir;
};

TEST_F(Import, TheMixedFileStoresExactlyItsGoodRowsNumberedAfterTheLastClient) {
    store::ThreadState state(dir.path());
    const ClientImportPlan plan = CheckClients(state, ReadSheet(mixedFile), true);
    ASSERT_EQ(plan.error, "");
    EXPECT_EQ(plan.lines, (std::vector<int>{2, 7}));
    std::vector<int> refused;
    for (const RefusedRow& r : plan.refused) {
        refused.push_back(r.line);
        EXPECT_FALSE(r.reasons.empty()) << r.line;
    }
    EXPECT_EQ(refused, (std::vector<int>{3, 4, 5, 6, 8, 9, 10})) << "the row after the empty one is not read";
    EXPECT_EQ(plan.newDistricts, (std::vector<std::string>{"Новый район"}));
    ASSERT_EQ(plan.ignoredColumns.size(), 2u); // "№" is numbered anew, "Примечание" unknown
    // what each reason says, one of a kind
    const auto reasonOf = [&plan](int line) {
        for (const RefusedRow& r : plan.refused) {
            if (r.line == line) {
                return r.reasons.front();
            }
        }
        return std::string();
    };
    EXPECT_NE(reasonOf(4).find("от 1 до 5 комнат"), std::string::npos) << reasonOf(4);
    EXPECT_NE(reasonOf(9).find("длиннее 7 цифр"), std::string::npos) << reasonOf(9);
    EXPECT_NE(reasonOf(10).find("допускается 1–2"), std::string::npos) << reasonOf(10);
    EXPECT_NE(reasonOf(3).find("Дата"), std::string::npos) << reasonOf(3);

    // computed as the form computes: 45.50 m2 at 12000 is 546000, less the credit 300000
    const store::Base& first = plan.clients[0];
    EXPECT_EQ(first.SUM.value(), numbers::Decimal(546000));
    EXPECT_EQ(first.SUM1.value(), numbers::Decimal(246000));
    EXPECT_EQ(first.DATA, *dates::Date::fromYmd(2021, 3, 5));

    ASSERT_EQ(StoreClients(state, plan), "");
    const std::vector<Stored> stored = clients();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[3].num, 8);
    EXPECT_EQ(stored[3].surname, "Иванов");
    EXPECT_EQ(stored[4].num, 9);
    EXPECT_EQ(stored[4].surname, "Кузнецова");
    EXPECT_EQ(districts(), 2);
}

TEST_F(Import, AnUnknownDistrictNotToBeAddedRefusesItsRow) {
    store::ThreadState state(dir.path());
    const ClientImportPlan plan = CheckClients(state, ReadSheet(mixedFile), false);
    EXPECT_EQ(plan.lines, (std::vector<int>{2}));
    EXPECT_TRUE(plan.newDistricts.empty());
    ASSERT_EQ(plan.refused[4].line, 7);
    EXPECT_NE(plan.refused[4].reasons[0].find("Новый район"), std::string::npos);
}

// Each write of the import fails in turn (the district, each client, what the change log
// adds for them): whichever it is, nothing of the file is stored.
TEST_F(Import, AFailureInTheMiddleStoresNoneOfTheRows) {
    bool secondClientFailed = false;
    // nth picks the add that fails. Once the import needs fewer than nth adds the fault is not
    // reached, all rows are stored and the loop ends, so the number of writes need not be known
    // here.
    for (int nth = 1;; ++nth) {
        Import fresh;
        fresh.SetUp();
        store::ThreadState state(fresh.dir.path());
        const ClientImportPlan plan = CheckClients(state, ReadSheet(mixedFile), true);
        ASSERT_EQ(plan.clients.size(), 2u);
        driver::injectFault(state.connection(), driver::Operation::Add, nth, driver::FileSystemError);
        const std::string error = StoreClients(state, plan);
        if (error.empty()) {
            EXPECT_EQ(fresh.clients().size(), 5u);
            break;
        }
        EXPECT_NE(error.find("Ничего не загружено"), std::string::npos) << error;
        secondClientFailed |= error.find("строки 7") != std::string::npos;
        EXPECT_EQ(fresh.clients().size(), 3u) << "write " << nth;
        EXPECT_EQ(fresh.districts(), 1) << "write " << nth;
        ASSERT_LT(nth, 50);
    }
    EXPECT_TRUE(secondClientFailed);
}

TEST_F(Import, FilesThatCannotBeUsedSaySoAndStoreNothing) {
    store::ThreadState state(dir.path());
    struct Case {
        const char* bytes;
        const char* file;
    };
    // Three ways to be unusable: no content at all, a table whose headings are not those of a
    // client list, and a file named xlsx that is no zip archive.
    const Case cases[] = {
        {"", "empty.csv"},
        {"Что-то;Иное\r\n1;2\r\n", "foreign.csv"},
        {"not a zip at all", "broken.xlsx"},
    };
    for (const Case& c : cases) {
        fund::testing::writeBytes(dir.file(c.file), c.bytes);
        EXPECT_NE(CheckClients(state, ReadSheet(dir.file(c.file)), true).error, "") << c.file;
    }
    EXPECT_EQ(clients().size(), 3u);
}

TEST(SheetReader, CsvTakesEitherSeparatorQuotesAndTheByteOrderMark) {
    // Separators, quotes and line breaks inside a quoted field belong to its value, and a doubled
    // quote stands for one. So this text makes two rows although it has three line breaks.
    const SheetTable semicolons = ReadCsv("\xEF\xBB\xBF"
                                          "a;\"b;\"\"c\"\"\"\r\n1;\"x\r\ny\"\n");
    ASSERT_EQ(semicolons.rows.size(), 2u);
    EXPECT_EQ(std::get<std::string>(semicolons.rows[0][1]), "b;\"c\"");
    EXPECT_EQ(std::get<std::string>(semicolons.rows[1][1]), "x\r\ny");
    const SheetTable commas = ReadCsv("a,b\n1,2");
    ASSERT_EQ(commas.rows.size(), 2u);
    EXPECT_EQ(commas.rows[1].size(), 2u);
    // The quote opened before b is never closed, so the field runs to the end of the text and the
    // reader has to report it.
    EXPECT_NE(ReadCsv("a;\"b\n").error, "");
}

} // namespace
} // namespace fund::office
