// Data files with a damaged page: reported when opened, before anything is shown from them;
// a page found damaged later stops every write into that file until it has been repaired.

#include "DamagedPage.h"
#include "StoreFixture.h"
#include "store/OpenFiles.h"

#include <ostream>

using namespace fund;
using namespace fund::store;
using fund::testing::readBytes;
using fund::testing::StoreTest;
using fund::testing::writeBytes;
namespace fs = std::filesystem;

namespace {

// Numbers the clients 1 to `count` under one surname, so NUM alone tells them apart. A failed
// ASSERT returns from this helper only; the calling test goes on.
void addClients(ThreadState& state, int count) {
    for (int n = 1; n <= count; ++n) {
        state.BAS.clear();
        state.BAS.NUM = n;
        ASSERT_TRUE(state.BAS.NOM.setUtf8("Клиент"));
        state.BAS.KREDIT = 1000;
        state.file(FileId::Base).add();
        ASSERT_TRUE(state.error().ok());
    }
}

// One damaged page together with the procedure that has to notice it. `file` and `index` choose
// the page, `opener` chooses the set of files that gets opened.
struct DamageOnOpen {
    const char* what;
    FileId file;
    const char* index; // the damaged index page, or nullptr for the records' page
    Procedure opener;
    const char* name; // as the message names it
};

// GoogleTest finds this by argument type and prints the case's label instead of the bytes of the
// struct.
void PrintTo(const DamageOnOpen& c, std::ostream* out) {
    *out << c.what;
}

class DamagedOnOpen : public StoreTest, public ::testing::WithParamInterface<DamageOnOpen> {};

} // namespace

TEST_P(DamagedOnOpen, IsReportedWithInvalidFileAndLeftAsItWas) {
    const DamageOnOpen& c = GetParam();
    {
        // This scope closes the files and drops the maker's connection before the page is damaged,
        // so no open connection can write over the damage.
        ThreadState maker(dir.path());
        ProcedureFiles files(maker, allFiles);
        addClients(maker, 3);
        maker.KRE.KREDIT = numbers::Decimal(5000000);
        maker.file(FileId::Kredit).add();
    }
    const fs::path file = dir.file(std::string(diskName(c.file)) + ".db");
    // A case with an index name damages the root page of that index; nullptr damages the root page
    // of the table itself.
    fund::testing::damagePage(file, c.index != nullptr ? fund::testing::indexRootPage(file, c.index)
                                                       : fund::testing::tableRootPage(file));
    // Taken after the damage, so the comparison at the end shows that the refused opening wrote
    // nothing.
    const std::string before = readBytes(file);

    // The halt is thrown out of the constructor, so no `files` object ever exists for the damaged
    // set.
    EXPECT_THROW(ProcedureFiles files(*state, c.opener), ui::ProgramHalted);
    ASSERT_EQ(titlesShown(), (std::vector<std::string>{"Invalid File"}));
    EXPECT_EQ(messages.shown()[0].text, "Error: (database disk image is malformed (11)) accessing " +
                                            std::string(c.name) + ".  Press OK to end this application.");
    EXPECT_EQ(messages.halts(), (std::vector<std::string>{"Invalid File!"}));
    EXPECT_EQ(readBytes(file), before);
}

// The first case damages KREDIT while the client list is what opens, so the check has to cover
// every file of the procedure, not just its main one.
INSTANTIATE_TEST_SUITE_P(OnePage, DamagedOnOpen,
                         ::testing::Values(DamageOnOpen{"CreditAmountsUnderTheClientList", FileId::Kredit,
                                                        nullptr, Procedure::BrowseBase, "KREDIT"},
                                           DamageOnOpen{"ClientsNumberKey", FileId::Base, "BASE_NUM_KEY",
                                                        Procedure::ReportQueue, "BASE"},
                                           DamageOnOpen{"ClientRecords", FileId::Base, nullptr,
                                                        Procedure::UpdateBase, "BASE"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(StoreTest, APageFoundDamagedLaterStopsEveryWriteIntoThatFileUntilItIsRepaired) {
    const fs::path file = dir.file("BASE.db");
    {
        ProcedureFiles files(*state, Procedure::ReportQueue);
        addClients(*state, 3);
    }
    // Read while the files are closed, so it is a complete copy that can be put back later.
    const std::string whole = readBytes(file);
    // Held by pointer because the test must close the files halfway through, before it restores
    // the copy.
    auto files = std::make_unique<ProcedureFiles>(*state, Procedure::ReportQueue);
    driver::File& base = state->file(FileId::Base);
    // The opening has already passed by now, so only a later read can meet this damage.
    fund::testing::damageTableRoot(file, true);
    const std::string damaged = readBytes(file);

    // Reading in number order is what finds the damage; the refusals below depend on this read
    // having come first.
    base.setKeyOrder(Base::NUM_KEY);
    base.next();
    EXPECT_TRUE(state->error().damaged());

    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"add",
         [&] {
             state->BAS.NUM = 9;
             base.add();
         }},
        {"rewrite", [&] { base.rewrite(); }},
        {"erase", [&] { base.erase(); }},
        {"transaction",
         [&] {
             driver::File* both[] = {&base};
             state->connection().beginTransaction(both, 1);
         }},
    };
    // Each kind of write is tried in turn, and each has to report the damage itself, with the
    // driver's own text.
    for (const auto& [what, write] : writes) {
        write();
        EXPECT_TRUE(state->error().damaged()) << what;
        EXPECT_EQ(state->error().driverText, "database disk image is malformed") << what;
    }
    // The refused beginTransaction must not leave the connection inside a transaction.
    EXPECT_FALSE(state->connection().inTransaction());
    EXPECT_EQ(readBytes(file), damaged);

    // restored from a copy: the next opening checks it whole and writes go in again
    files.reset();
    // The files have to be closed before their bytes are replaced; an open connection could go on
    // working from what it had read earlier.
    writeBytes(file, whole);
    files = std::make_unique<ProcedureFiles>(*state, Procedure::ReportQueue);
    state->BAS.clear();
    state->BAS.NUM = 9;
    base.add();
    EXPECT_TRUE(state->error().ok()) << state->error().driverText;
    EXPECT_TRUE(messages.shown().empty());
}
