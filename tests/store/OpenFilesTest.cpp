/*
 * Checks how a procedure's data files are opened, counted, shared and closed, and what the
 * operator sees when a file is missing, foreign, altered or locked. The tests put the working
 * directory into some state, often with two clients and then raw SQL, queue answers for the
 * scripted message boxes, and construct ProcedureFiles on a ThreadState. A stop arrives as
 * ui::ProgramHalted, so the outcome is read from that exception, the recorded titles and halt
 * texts, and the bytes or table contents left behind. Answers have to be queued before the open
 * that asks for them. Locks and simultaneous starts need real processes, which ChildProcess
 * supplies.
 */
#include "store/OpenFiles.h"

#include "ChildProcess.h"
#include "StoreFixture.h"
#include "TestServer.h"
#include "platform/driver/ServerAddress.h"

#include <chrono>
#include <sqlite3.h>
#include <thread>

using namespace fund;
using namespace fund::store;
using fund::testing::ChildProcess;
using fund::testing::StoreTest;
namespace fs = std::filesystem;

namespace {

class OpenFilesTest : public StoreTest {
protected:
    fs::path baseFile() const { return dir.file("BASE.db"); }

    // A BASE file with two clients, closed again.
    void makeBaseWithClients() {
        // A state of its own keeps the fixture's open counts untouched. Both objects die at the
        // end of the function, files first, so BASE is closed before a caller alters it or reads
        // its bytes.
        ThreadState maker(dir.path());
        ProcedureFiles files(maker, Procedure::ReportQueue);
        for (int n : {1, 2}) {
            maker.BAS.clear();
            // The numbers must differ because the key on NUM is unique. The names are equal, so a
            // test reading by NOM_KEY expects 1, 2 among records that tie on the name.
            maker.BAS.NUM = n;
            // A failing ASSERT leaves only this helper; the calling test carries on after it.
            ASSERT_TRUE(maker.BAS.NOM.setUtf8("Клиент"));
            maker.file(FileId::Base).add();
            ASSERT_TRUE(maker.error().ok());
        }
    }

    // Runs SQL on a data file behind the driver's back, as a damaged or foreign file would be.
    static void tamper(const fs::path& file, const char* sql) {
        sqlite3* db = nullptr;
        // SQLite creates the file when it does not exist, so a test can also build a BASE from
        // nothing here. The SQL may hold several statements separated by semicolons.
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // Opens Base the way a procedure does and tells whether the program was stopped.
    bool openStops() {
        // The files are closed again before the result reaches the caller, so later steps find
        // BASE released by this call. An exception other than ProgramHalted passes through and
        // fails the test.
        try {
            ProcedureFiles files(*state, Procedure::ReportQueue);
            return false;
        } catch (const ui::ProgramHalted&) {
            return true;
        }
    }
};

} // namespace

TEST_F(OpenFilesTest, EmptyDirectoryCreatesTheClientListFilesWithoutAMessage) {
    {
        ProcedureFiles files(*state, Procedure::BrowseBase);
        for (const char* name : {"BASE.db", "KREDIT.db", "NOVOE.db", "PODBOR.db", "VARIANT.db"}) {
            EXPECT_TRUE(fs::exists(dir.file(name))) << name;
        }
        // REGION is not among the files BrowseBase uses, so opening must not create it. The form
        // below is what brings it in.
        EXPECT_FALSE(fs::exists(dir.file("REGION.db")));
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(state->openCount(FileId::Base), 1);

        // a form on the same thread shares the open files and opens its own
        {
            // Base goes from 1 to 2 and Region from 0 to 1. When the form ends, Region falls back
            // to 0 and is closed, while Base stays open for the outer procedure.
            ProcedureFiles form(*state, Procedure::UpdateBase);
            EXPECT_EQ(state->openCount(FileId::Base), 2);
            EXPECT_EQ(state->openCount(FileId::Region), 1);
        }
        EXPECT_EQ(state->openCount(FileId::Region), 0);
        EXPECT_FALSE(state->file(FileId::Region).isOpen());
        EXPECT_TRUE(state->file(FileId::Base).isOpen());
    }
    EXPECT_EQ(state->openCount(FileId::Base), 0);
    EXPECT_FALSE(state->file(FileId::Base).isOpen());
}

TEST_F(OpenFilesTest, ClosingOneThreadsFileLeavesTheOthersOpen) {
    ThreadState other(dir.path());
    // Held by pointer so that it can be closed while the other state's files are still open.
    auto mine = std::make_unique<ProcedureFiles>(*state, Procedure::BrowsePodbor);
    ProcedureFiles theirs(other, Procedure::BrowseBase);
    mine.reset();
    EXPECT_FALSE(state->file(FileId::Base).isOpen());
    EXPECT_TRUE(other.file(FileId::Base).isOpen());
    other.file(FileId::Base).setKeyOrder(Base::NUM_KEY);
    other.file(FileId::Base).next();
    // BASE is empty, so running out of records is the right answer from a file that is still
    // usable.
    EXPECT_EQ(other.error().code, driver::RecordNotAvailable);
}

TEST_F(OpenFilesTest, FileAlreadyOpenOnTheThreadCountsAsOpened) {
    state->file(FileId::Kredit).open(driver::ReadWriteDenyNone);
    // A plain open of a missing file only reports the error, so the test has to create it before
    // opening it again.
    ASSERT_EQ(state->error().code, driver::FileNotFound);
    state->file(FileId::Kredit).create();
    state->file(FileId::Kredit).open(driver::ReadWriteDenyWrite);
    ASSERT_TRUE(state->error().ok());
    ProcedureFiles files(*state, Procedure::BrowseKredit);
    EXPECT_TRUE(messages.shown().empty());
    // The direct open and the procedure's open do not add up to two.
    EXPECT_EQ(state->openCount(FileId::Kredit), 1);
}

TEST_F(OpenFilesTest, ForeignFileStopsWithInvalidFileAndIsLeftAlone) {
    // Plain text is no SQLite database at all. The comparison of bytes and the check for a journal
    // show that the refused file was not written to.
    fund::testing::writeBytes(baseFile(), "ФИО;Адрес\nИванов;Ленина 1\n");
    const std::string before = fund::testing::readBytes(baseFile());
    EXPECT_TRUE(openStops());
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"Invalid File"}));
    EXPECT_EQ(messages.halts(), (std::vector<std::string>{"Invalid File!"}));
    EXPECT_EQ(fund::testing::readBytes(baseFile()), before);
    EXPECT_FALSE(fs::exists(dir.file("BASE.db-journal")));
}

TEST_F(OpenFilesTest, FileOfAnotherLayoutStopsWithInvalidFile) {
    // This is a sound SQLite file with a table of the right name but other columns, so the refusal
    // has to come from comparing the layout, not from failing to read the file.
    tamper(baseFile(), "CREATE TABLE Base(NUM INTEGER, NAME TEXT); INSERT INTO Base VALUES(1, 'x');");
    const std::string before = fund::testing::readBytes(baseFile());
    EXPECT_TRUE(openStops());
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"Invalid File"}));
    EXPECT_NE(messages.shown()[0].text.find("accessing BASE."), std::string::npos);
    EXPECT_EQ(fund::testing::readBytes(baseFile()), before);
}

TEST_F(OpenFilesTest, MissingKeyIsRebuiltWhenTheUserAgrees) {
    makeBaseWithClients();
    tamper(baseFile(), "DROP INDEX BASE_NOM_KEY;");
    messages.answer(ui::Button::Yes);
    EXPECT_FALSE(openStops());
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"Invalid Key"}));
    EXPECT_EQ(messages.shown()[0].text, "BASE key file is invalid.  Do you want to rebuild the key?");

    // Opened again because openStops has closed its files, and kept alive while clientsInOrder
    // reads through the same state.
    ProcedureFiles files(*state, Procedure::ReportQueue);
    EXPECT_EQ(clientsInOrder(Base::NOM_KEY), (std::vector<int>{1, 2}));
}

TEST_F(OpenFilesTest, DecliningTheRebuildStopsAndChangesNothing) {
    makeBaseWithClients();
    tamper(baseFile(), "DROP INDEX BASE_NOM_KEY;");
    // Taken after the index is dropped, so equality means the key is still missing and nothing was
    // repaired without consent.
    const std::string before = fund::testing::readBytes(baseFile());
    messages.answer(ui::Button::No);
    EXPECT_TRUE(openStops());
    EXPECT_EQ(messages.halts(), (std::vector<std::string>{"Invalid Key!"}));
    EXPECT_EQ(fund::testing::readBytes(baseFile()), before);
}

// The index is dropped before the update because, while it stood, it would refuse to let both
// clients have number 1. Agreeing leads past the question to the failed rebuild, hence two titles
// in that order.
TEST_F(OpenFilesTest, RebuildThatFailsStopsWithKeyRebuildError) {
    makeBaseWithClients();
    // two clients with one number: the unique key cannot be built again
    tamper(baseFile(), "DROP INDEX BASE_NUM_KEY; UPDATE Base SET NUM = 1;");
    messages.answer(ui::Button::Yes);
    EXPECT_TRUE(openStops());
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"Invalid Key", "Key Rebuild Error"}));
    EXPECT_EQ(messages.halts(), (std::vector<std::string>{"Error Rebuilding Key!"}));
}

// A table on a server altered behind the program's back is checked as a file is: another
// layout stops the program, a key's index, the unsaved records' index or the change trigger
// not as declared is rebuilt only when the operator agrees; the message names the table and
// nothing is changed before that.
struct AlteredTable {
    // Used as the suffix of the test's name, so it may hold only letters and digits and must be
    // unique in the list.
    const char* name;
    const char* sql;
    // The expected title also steers the test: exactly "Invalid Key" makes it go on to the
    // rebuild.
    const char* title;
};

// Lets GoogleTest print the case's name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const AlteredTable& c) {
    return out << c.name;
}

class AlteredServerTable : public OpenFilesTest, public ::testing::WithParamInterface<AlteredTable> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (!fund::testing::testsOnServer()) {
            GTEST_SKIP() << "a table on the database server";
        }
        makeBaseWithClients();
        fund::testing::serverSql(dir.path(), GetParam().sql);
    }
    // The table's columns, indexes, triggers and records.
    std::string tableAsItIs() const {
        // Each part is aggregated in a fixed order, so two snapshots compare as text. The coalesce
        // matters for columns without a collation: joining a NULL would make the whole entry NULL,
        // and string_agg would silently leave that column out.
        return fund::testing::serverSql(
            dir.path(),
            "SELECT string_agg(column_name || ' ' || data_type || ' ' || is_nullable || ' ' || "
            "coalesce(collation_name, ''), ', ' ORDER BY ordinal_position) FROM information_schema.columns "
            "WHERE table_schema = current_schema() AND table_name = 'Base' UNION ALL "
            "SELECT string_agg(indexdef, ', ' ORDER BY indexname) FROM pg_indexes "
            "WHERE schemaname = current_schema() AND tablename = 'Base' UNION ALL "
            "SELECT string_agg(tgname, ', ' ORDER BY tgname) FROM pg_trigger WHERE tgrelid = '\"Base\"'::regclass "
            "UNION ALL SELECT string_agg(\"NUM\" || ' ' || \"NOM\", ', ' ORDER BY \"_id\") FROM \"Base\"");
    }
};

TEST_P(AlteredServerTable, IsReportedByNameAndLeftAsItIsUnlessTheKeysMayBeRebuilt) {
    // The alteration was already made in SetUp, so this is the altered table, not the declared
    // one.
    const std::string before = tableAsItIs();
    messages.answer(ui::Button::No);
    EXPECT_TRUE(openStops());
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{GetParam().title}));
    const std::string table = driver::serverFor(dir.path())->schema + ".Base";
    EXPECT_NE(messages.shown()[0].text.find(table), std::string::npos) << messages.shown()[0].text;
    EXPECT_EQ(tableAsItIs(), before);
    // A wrong layout offers no rebuild, so those cases end here.
    if (std::string(GetParam().title) != "Invalid Key") {
        return;
    }
    messages.answer(ui::Button::Yes);
    EXPECT_FALSE(openStops());
    ProcedureFiles files(*state, Procedure::ReportQueue);
    // Titles accumulate over the test: one from the refused open, one from the accepted one. A
    // third would mean the rebuilt table still differs from its declaration.
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"Invalid Key", "Invalid Key"})) << "once rebuilt, as declared";
    EXPECT_EQ(clientsInOrder(Base::NOM_KEY), (std::vector<int>{1, 2}));
}

// Changed columns expect "Invalid File"; changed indexes or a missing trigger expect "Invalid
// Key". The altered indexes keep their declared names, so a check by name alone would miss them.
INSTANTIATE_TEST_SUITE_P(
    Changes, AlteredServerTable,
    ::testing::Values(
        AlteredTable{"AColumnOfAnotherType", "ALTER TABLE \"Base\" ALTER COLUMN \"NOM\" TYPE varchar(40)",
                     "Invalid File"},
        AlteredTable{"AColumnMore", "ALTER TABLE \"Base\" ADD COLUMN \"EXTRA\" integer", "Invalid File"},
        AlteredTable{"AColumnThatMayBeEmpty", "ALTER TABLE \"Base\" ALTER COLUMN \"NOM\" DROP NOT NULL",
                     "Invalid File"},
        AlteredTable{"AKeyOverAnotherColumn",
                     "DROP INDEX \"BASE_NOM_KEY\"; CREATE INDEX \"BASE_NOM_KEY\" ON \"Base\" (\"NOM\", \"_id\") "
                     "WHERE \"NOM\" <> ''",
                     "Invalid Key"},
        AlteredTable{"AUniqueKeyThatIsNot",
                     "DROP INDEX \"BASE_NUM_KEY\"; CREATE INDEX \"BASE_NUM_KEY\" ON \"Base\" (\"NUM\") WHERE "
                     "\"NUM\" <> 0",
                     "Invalid Key"},
        AlteredTable{"AnOptionalKeyForEveryRecord",
                     "DROP INDEX \"BASE_NOM_KEY\"; CREATE INDEX \"BASE_NOM_KEY\" ON \"Base\" (\"_ci_NOM\", \"_id\")",
                     "Invalid Key"},
        AlteredTable{"TheChangeTriggerGone", "DROP TRIGGER \"fund_changed\" ON \"Base\"", "Invalid Key"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Another process holding BASE locked against readers for `seconds`.
void holdExclusiveLock(const fs::path& file, double seconds, ChildProcess& child) {
    // The connection is opened inside the child, since an SQLite connection must not be carried
    // across a fork.
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE Base SET NOM = NOM;", nullptr, nullptr, nullptr);
    // Signalled only once the lock has been requested and the update run, so the parent does not
    // try to open too early. The hold time counts from here.
    child.ready();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Rolling back leaves the records as they were, which the comparison of bytes in the long-lock
    // test relies on.
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

TEST_F(OpenFilesTest, LockedFileIsOpenedOnTheSingleRetry) {
    makeBaseWithClients();
    const fs::path file = baseFile();
    // The 2.5 seconds here and the 16 in the next test bracket how long opening keeps trying: it
    // must outlast the first and give up before the second ends.
    ChildProcess other([&](ChildProcess& self) { holdExclusiveLock(file, 2.5, self); });
    ASSERT_TRUE(other.waitReady());
    EXPECT_FALSE(openStops());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(OpenFilesTest, FileLockedLongerThanTheRetryStopsWithDiskError) {
    makeBaseWithClients();
    const fs::path file = baseFile();
    const std::string before = fund::testing::readBytes(file);
    ChildProcess other([&](ChildProcess& self) { holdExclusiveLock(file, 16, self); });
    ASSERT_TRUE(other.waitReady());
    EXPECT_TRUE(openStops());
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"File Access Error"}));
    // Finding the text at position 0 makes this a test of the beginning only; the error detail
    // after it is left open.
    EXPECT_EQ(messages.shown()[0].text.rfind("File (BASE) could not be opened.  Error: ", 0), 0u);
    EXPECT_EQ(messages.halts(), (std::vector<std::string>{"Disk Error"}));
    // The child must have rolled back and closed the file before its bytes are compared.
    other.wait();
    EXPECT_EQ(fund::testing::readBytes(file), before);
}

TEST_F(OpenFilesTest, EightStationsStartingOnAnEmptyDirectoryAllGoOnWithTheSameFiles) {
    constexpr int stations = 8;
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int i = 0; i < stations; ++i) {
        children.push_back(std::make_unique<ChildProcess>([&](ChildProcess& self) {
            ui::ScriptedMessages childMessages;
            ThreadState station(dir.path());
            self.ready();
            // Stations first report ready and then wait, and the parent releases none until all
            // eight are ready, so their opens overlap as closely as possible.
            self.waitForGo();
            try {
                ProcedureFiles files(station, store::allFiles);
                // 0 means opened silently, 1 opened but with a message, and 2 below means stopped.
                // The parent accepts only 0.
                return childMessages.shown().empty() ? 0 : 1;
            } catch (const ui::ProgramHalted&) {
                return 2;
            }
        }));
    }
    for (auto& child : children) {
        ASSERT_TRUE(child->waitReady());
    }
    for (auto& child : children) {
        child->go();
    }
    // Waiting for all stations before listing the directory means no file is still being created.
    // Whatever else they left there would break the exact list below.
    for (int i = 0; i < stations; ++i) {
        EXPECT_EQ(children[static_cast<std::size_t>(i)]->wait(), 0) << "station " << i;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(".fund-")) { // this test's own session
            left.push_back(name);
        }
    }
    // Directory iteration has no defined order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"BASE.db", "CEPOCHKA.db", "KREDIT.db", "NOVOE.db", "PODBOR.db",
                                              "REGION.db", "VARIANT.db", "ZHURNAL.db"}));
    EXPECT_FALSE(openStops());
}
