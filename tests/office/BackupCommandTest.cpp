/*
 * Runs the backup tool through a shell and judges it by its exit status and printed text. Error
 * output is merged into the captured text, so a failed check can print what the tool said. The one
 * test takes copies, lists them, and tries the same restore twice: while a child process has the
 * data open, and after that process has ended.
 */
#include "ChildProcess.h"
#include "OfficeData.h"
#include "TempDir.h"
#include "office/Backup.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fund::office {
namespace {

namespace fs = std::filesystem;
using fund::testing::TempDir;

struct CommandRun {
    int status = -1;
    std::string out;
};

// The command as cron would call it; the arguments are ours, so the shell sees no outside text.
CommandRun backupCommand(const std::string& arguments) {
    CommandRun run;
    FILE* pipe = ::popen((std::string(FUND_BACKUP_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
    char chunk[512];
    while (pipe != nullptr && std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        run.out += chunk;
    }
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    // When popen fails, status is -1; its low seven bits are all set, so on Linux WIFEXITED is
    // false and the run reports -1, which matches none of the expected codes 0, 2 and 3.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(BackupCommand, CopiesKeepsTheNewestAndRestoresOnlyWhenNoProgramHasTheDirectory) {
    TempDir data;
    fund::testing::writeOfficeData(data.path());
    const std::string dir = data.path().string();
    const fs::path copies = defaultBackupFolder(data.path());
    for (int i = 0; i < 3; ++i) {
        const CommandRun r = backupCommand("--keep 2 " + dir);
        ASSERT_EQ(r.status, 0) << r.out;
    }
    const std::vector<BackupCopy> left = ListBackups(copies);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_NE(backupCommand("--list " + dir).out.find(left[0].folder.string()), std::string::npos);

    // The child must report ready before the restore is tried, or the refusal would depend on
    // timing; it keeps the files open until go.
    fund::testing::ChildProcess other([&data](fund::testing::ChildProcess& self) {
        store::ThreadState state(data.path());
        const store::ProcedureFiles files(state, store::Procedure::BrowseBase);
        self.ready();
        self.waitForGo();
    });
    ASSERT_TRUE(other.waitReady());
    const std::string restore = "--restore " + left[1].folder.string() + " " + dir;
    const CommandRun refused = backupCommand(restore);
    EXPECT_EQ(refused.status, 3) << refused.out;
    EXPECT_NE(refused.out.find(".session"), std::string::npos) << refused.out;
    other.go();
    ASSERT_EQ(other.wait(), 0);
    const CommandRun restored = backupCommand(restore);
    EXPECT_EQ(restored.status, 0) << restored.out;
    EXPECT_NE(restored.out.find(left[1].taken), std::string::npos) << restored.out;

    for (const std::string& wrong :
         {std::string(), "--keep 0 " + dir, "--restore " + dir, "--bogus " + dir}) {
        EXPECT_EQ(backupCommand(wrong).status, 2) << wrong;
    }
}

} // namespace
} // namespace fund::office
