/*
 * Checks taking, listing, thinning and restoring backups on real database files in temporary
 * directories. The fixture fills one directory with thirty clients and leaves a second one empty
 * for the copies. Several tests add client 99 after the copy is taken, so today's data counts 31
 * clients and the copy 30, and the count tells which of the two is in place. Child processes play
 * another workstation, either holding the files open or writing without pause.
 */
#include "office/Backup.h"

#include "ChildProcess.h"
#include "OfficeData.h"
#include "TempDir.h"
#include "journal/CheckChain.h"
#include "office/DataFiles.h"
#include "office/Restore.h"
#include "store/ChangeLines.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace fund::office {
namespace {

namespace fs = std::filesystem;
using fund::testing::ChildProcess;
using fund::testing::TempDir;
using Status = RestoreResult::Status;

// Counts with plain SQL instead of the store; scalar gives -1 for a file it cannot read, so such a
// file does not pass for an empty one.
long long clients(const fs::path& directory) {
    return fund::testing::scalar(directory / "BASE.db", "SELECT count(*) FROM Base");
}

// The state and its open files are local to the call, so they are gone again before a restore or a
// count that follows.
void addClient(const fs::path& directory, int num) {
    store::ThreadState state(directory);
    const store::ProcedureFiles files(state, store::Procedure::UpdateBase);
    state.BAS.NUM = numbers::Decimal(num);
    state.file(store::FileId::Base).add();
    ASSERT_TRUE(state.error().ok());
}

class Backup : public ::testing::Test {
protected:
    void SetUp() override { fund::testing::writeOfficeData(data.path()); }
    TempDir data;
    TempDir copies;
};

TEST_F(Backup, CopiesEveryDataFileIntoADatedFolderThatListsThem) {
    const BackupResult r = TakeBackup(data.path(), copies.path());
    ASSERT_TRUE(r.ok()) << r.error;
    const auto copy = ReadBackup(r.folder);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->files, dataFileNames());
    EXPECT_EQ(copy->taken.size(), std::string("2024-05-01 14:30:05").size());
    EXPECT_TRUE(r.folder.filename().string().starts_with("housingfund-"));
    EXPECT_EQ(clients(r.folder), 30);
    EXPECT_EQ(fund::testing::inconsistency(r.folder), "");
    // nothing half-made is left beside it
    EXPECT_EQ(std::distance(fs::directory_iterator(copies.path()), fs::directory_iterator()), 1);
}

// The writer never pauses, so a copy that took its files at different moments could mix two
// states, say 4 booked in one file with 10 free in another, and inconsistency would report it.
TEST_F(Backup, TakenWhileAnotherProcessKeepsWritingTheCopyAgreesAcrossFilesEveryTime) {
    ChildProcess writer([this](ChildProcess& self) {
        self.ready();
        for (;;) {
            fund::testing::writeOnePass(data.path());
        }
    });
    ASSERT_TRUE(writer.waitReady());
    constexpr int Trials = 40;
    std::set<std::string> states;
    for (int trial = 0; trial < Trials; ++trial) {
        // The waits run from 0 to 18 ms, as trial 6 gives 3 * 6 = 18 and trial 7 starts again at
        // 0, which shifts the copy against the writer's pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * (trial % 7)));
        const BackupResult r = TakeBackup(data.path(), copies.path());
        ASSERT_TRUE(r.ok()) << "trial " << trial << ": " << r.error;
        std::string summary;
        ASSERT_EQ(fund::testing::inconsistency(r.folder, &summary), "") << "trial " << trial;
        states.insert(summary);
        fs::remove_all(r.folder);
    }
    // The child loops for ever and has no end of its own, so it is killed instead of waited for.
    writer.kill();
    // the copies caught the writer at different moments, not only between its passes
    EXPECT_GE(states.size(), 3u);
}

TEST_F(Backup, KeepingTheNewestRemovesTheOlderCopies) {
    std::vector<fs::path> made;
    for (int i = 0; i < 4; ++i) {
        made.push_back(TakeBackup(data.path(), copies.path()).folder);
    }
    const std::vector<fs::path> removed = KeepNewest(copies.path(), 2);
    EXPECT_EQ(removed.size(), 2u);
    const std::vector<BackupCopy> left = ListBackups(copies.path());
    ASSERT_EQ(left.size(), 2u);
    // Copies are listed newest first, the reverse of the order in made: the last one taken,
    // made[3], stands at index 0.
    EXPECT_EQ(left[0].folder, made[3]);
    EXPECT_EQ(left[1].folder, made[2]);
}

TEST_F(Backup, RestoreIsRefusedWhileAnotherProcessHasTheDirectoryOpen) {
    const fs::path copy = TakeBackup(data.path(), copies.path()).folder;
    addClient(data.path(), 99);
    ChildProcess other([this](ChildProcess& self) {
        store::ThreadState state(data.path());
        const store::ProcedureFiles files(state, store::Procedure::BrowseBase);
        self.ready();
        self.waitForGo();
    });
    ASSERT_TRUE(other.waitReady());
    const RestoreResult r = RestoreBackup(data.path(), copy, copies.path());
    EXPECT_EQ(r.status, Status::Refused);
    ASSERT_EQ(r.sessions.size(), 1u);
    EXPECT_NE(r.message.find(r.sessions[0].filename().string()), std::string::npos) << r.message;
    EXPECT_EQ(clients(data.path()), 31) << "nothing restored";
    EXPECT_EQ(ListBackups(copies.path()).size(), 1u) << "nothing kept either";
    other.go();
    EXPECT_EQ(other.wait(), 0);
}

TEST_F(Backup, RestorePutsBackTheCopyAndKeepsTheReplacedFilesFirst) {
    const fs::path copy = TakeBackup(data.path(), copies.path()).folder;
    addClient(data.path(), 99);
    // a data file the copy does not have starts empty rather than staying from today
    fs::remove(copy / "REGION.db");
    // The manifest names the copy's files, so its line for REGION.db has to go together with the
    // file itself. Were that line absent, find would give npos and erase would throw, failing the
    // test at once.
    std::string manifest = fund::testing::readBytes(copy / manifestName);
    manifest.erase(manifest.find("file REGION.db\n"), std::string("file REGION.db\n").size());
    fund::testing::writeBytes(copy / manifestName, manifest);
    {
        store::ThreadState state(data.path());
        const store::ProcedureFiles files(state, store::Procedure::UpdateRegion);
        (void)state.REG.REGION.setUtf8("Новый");
        state.file(store::FileId::Region).add();
    }
    const RestoreResult r = RestoreBackup(data.path(), copy, copies.path());
    ASSERT_EQ(r.status, Status::Restored) << r.message;
    EXPECT_EQ(clients(data.path()), 30);
    EXPECT_FALSE(fs::exists(data.path() / "REGION.db"));
    ASSERT_FALSE(r.kept.empty());
    // The kept folder holds the data as it stood just before the restore, with client 99 and the
    // region file that the copy lacks.
    EXPECT_EQ(clients(r.kept), 31);
    EXPECT_TRUE(fs::exists(r.kept / "REGION.db"));
    EXPECT_NE(r.message.find(ReadBackup(copy)->taken), std::string::npos);
    // and the program works on what came back
    addClient(data.path(), 100);
    EXPECT_EQ(clients(data.path()), 31);
}

// The log is not taken back with the files: what was changed since the copy stays in it, and
// the restore itself is its newest entry, with the copy and the records each file holds now.
TEST_F(Backup, RestoreKeepsTheChangeLogWholeAndEntersItself) {
    const fs::path copy = TakeBackup(data.path(), copies.path()).folder;
    addClient(data.path(), 99);
    const fs::path log = data.path() / "ZHURNAL.db";
    const long long before = fund::testing::scalar(log, "SELECT count(*) FROM Zhurnal");
    ASSERT_EQ(fund::testing::scalar(log, "SELECT count(*) FROM Zhurnal WHERE NUM = 99"), 1);

    const RestoreResult r = RestoreBackup(data.path(), copy, copies.path());
    ASSERT_EQ(r.status, Status::Restored) << r.message;
    EXPECT_EQ(clients(data.path()), 30);
    EXPECT_EQ(fund::testing::scalar(log, "SELECT count(*) FROM Zhurnal"), before + 1);
    EXPECT_EQ(fund::testing::scalar(log, "SELECT count(*) FROM Zhurnal WHERE NUM = 99"), 1);
    store::ThreadState state(data.path());
    const journal::ChainReport chain = journal::CheckChain(state);
    EXPECT_TRUE(chain.whole) << chain.problem;
    // The last number equals the count of entries, so the numbering runs on across the restore:
    // its own entry takes the number right after the earlier ones.
    EXPECT_EQ(chain.lastNumber, before + 1);
    store::Zhurnal& entry = state.ZHU;
    {
        const store::ProcedureFiles files(state, store::Procedure::BrowseZhurnal);
        state.file(store::FileId::Zhurnal).setKeyOrder(store::Zhurnal::NOMER_KEY);
        // The first read after setKeyOrder gives the first record in that order, and this key runs
        // from the highest number down.
        state.file(store::FileId::Zhurnal).next(); // the newest
        ASSERT_TRUE(state.error().ok());
    }
    EXPECT_EQ(entry.ACTION.utf8(), "restore");
    EXPECT_EQ(entry.ACTOR.utf8(), "Restore");
    const std::vector<store::FieldChange> lines = store::decodeChanges(entry.IZMEN.utf8());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], (store::FieldChange{"copy", ReadBackup(copy)->taken, copy.string()}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), store::FieldChange{"Base", "restored", "30"}), lines.end());
}

TEST_F(Backup, ADamagedOrForeignCopyIsNotRestoredAndChangesNothing) {
    const fs::path copy = TakeBackup(data.path(), copies.path()).folder;
    // 4096 bytes of x are no SQLite database, but the file keeps its name and its place in the
    // manifest, so the damage has to be found from the content.
    fund::testing::writeBytes(copy / "PODBOR.db", std::string(4096, 'x'));
    addClient(data.path(), 99);
    EXPECT_EQ(RestoreBackup(data.path(), copy, copies.path()).status, Status::Failed);
    EXPECT_EQ(RestoreBackup(data.path(), data.path(), copies.path()).status, Status::Failed) << "not a copy";
    EXPECT_EQ(clients(data.path()), 31);
    EXPECT_EQ(ListBackups(copies.path()).size(), 1u);
}

} // namespace
} // namespace fund::office
