// The session files a connection keeps beside the data files: gone after every exit the
// program controls; what a killed program left is recovered, then removed, by the next
// connection to the directory, and nothing a live program holds is touched.

#include "platform/driver/SessionFiles.h"

#include "ChildProcess.h"
#include "ClientFile.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

using namespace fund::driver;
using namespace fund::driver::testing;
using fund::testing::ChildProcess;
namespace fs = std::filesystem;

namespace {

// Lists what a session may leave beside the data files: the driver's own files, which start with
// .fund-, and SQLite's rollback journals, which end in -journal.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".fund-") || name.ends_with("-journal")) {
            names.push_back(name);
        }
    }
    return names;
}

// Gives "ok" for a sound file, otherwise the first problem SQLite reports, or "?" when the check
// returns no row. Opening read-only means that a missing file is not created by the check.
std::string quickCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    std::string verdict =
        sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "?";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return verdict;
}

struct ExitCase {
    const char* name;
    int signal; // 0: the program's own stop, exit() with its connection still open
};

// GoogleTest finds this through the namespace of the type and prints the case by name instead of
// as raw bytes.
void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionExit : public ::testing::TestWithParam<ExitCase> {
protected:
    TempDir dir;
};

} // namespace

TEST_P(SessionExit, LeavesNoSessionFileBehind) {
    const ExitCase& c = GetParam();
    ChildProcess program([&](ChildProcess& self) {
        removeSessionFilesOnExit();
        // Never deleted, so the station's destructor does not run and the file can go only through
        // the clean-up arranged on the line before.
        auto* held = new ClientStation(dir.path()); // still open when the program ends
        (void)held;
        self.ready();
        if (c.signal == 0) {
            self.waitForGo();
            // Ends the program from inside the body, so no return unwinds it, but exit handlers
            // still run.
            std::exit(0);
        }
        // Waits here until the signal ends the program.
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    ASSERT_TRUE(program.waitReady());
    // Shows that there was a file to remove; without it, the check at the end would also pass for
    // a program that never made one.
    ASSERT_EQ(leftovers(dir.path()).size(), 1U); // its session
    c.signal != 0 ? program.send(c.signal) : program.go();
    program.wait();
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryControlledEnd, SessionExit,
                         ::testing::Values(ExitCase{"Stop", 0}, ExitCase{"Sigterm", SIGTERM},
                                           ExitCase{"Sigint", SIGINT}, ExitCase{"Sighup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each trial kills a writer that commits without pause, then opens the directory as the next
// program would. That open must clear what was left and bring both files back to the same
// transaction.
TEST(SessionFiles, ProgramsKilledInsideATwoFileCommitLeaveNothingAfterTheNextOpenAndWholeFiles) {
    TempDir dir;
    {
        ClientStation maker(dir.path());
        GenericRecord pair(pairDeclaration());
        File pairs(maker.connection, pairDeclaration(), pair);
        // Both data files are made and closed before the first writer starts, so the writers only
        // have to open them.
        pairs.create();
    }
    int leftBehind = 0;
    for (int trial = 0; trial < 12; ++trial) {
        ChildProcess writer([&](ChildProcess& self) {
            ClientStation station(dir.path(), false);
            GenericRecord pair(pairDeclaration());
            File pairs(station.connection, pairDeclaration(), pair);
            pairs.open();
            File* both[] = {&station.file, &pairs};
            self.ready();
            // each client with its pair in one transaction, for ever
            for (std::int64_t n = 1 + trial * 100000;; ++n) {
                // A commit over two files is what the kill should interrupt. Each trial numbers
                // its clients from its own start, 1, 100001, 200001 and so on, so they do not
                // collide with records committed by earlier writers in the unique NUM key.
                station.connection.beginTransaction(both, 5);
                station.add(client(n, "Клиент"));
                pair.setNumber(0, n);
                pair.setNumber(1, n);
                pairs.add();
                station.connection.commit();
            }
        });
        ASSERT_TRUE(writer.waitReady());
        // The delay grows from 20 to 97 milliseconds over the twelve trials, so the kills fall at
        // different points of the writer's work.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * trial));
        writer.kill();
        writer.wait();
        // The killed writer leaves its session file in any case. A second name means that it died
        // with a transaction under way.
        leftBehind += leftovers(dir.path()).size() > 1 ? 1 : 0; // more than its session

        // the next program on the directory
        ClientStation next(dir.path(), false);
        GenericRecord pair(pairDeclaration());
        File pairs(next.connection, pairDeclaration(), pair);
        pairs.open();
        ASSERT_EQ(next.connection.errorCode(), 0);
        EXPECT_EQ(leftovers(dir.path()).size(), 1U) << "trial " << trial << ": " << ::testing::PrintToString(leftovers(dir.path())); // its own session only
        // A client and its pair are added in one transaction, so equal counts show that the
        // interrupted one was either kept in both files or undone in both.
        EXPECT_EQ(next.file.records(), pairs.records()) << "trial " << trial;
    }
    // The last station has been closed by now, so its own session file must be gone as well.
    EXPECT_TRUE(leftovers(dir.path()).empty());
    for (const char* file : {"CLIENT.db", "PAIR.db"}) {
        EXPECT_EQ(quickCheck(dir.path() / file), "ok") << file;
    }
    // the kills must have met commits in flight, or this shows nothing
    EXPECT_GT(leftBehind, 0);
}

// A second program opens the directory while the first has an uncommitted transaction over two
// files. The first must still find its files in place and be able to commit.
TEST(SessionFiles, ALiveProgramsSessionAndOpenTransactionAreLeftAlone) {
    TempDir dir;
    { ClientStation maker(dir.path()); }
    ChildProcess live([&](ChildProcess& self) {
        ClientStation station(dir.path(), false);
        GenericRecord pair(pairDeclaration());
        File pairs(station.connection, pairDeclaration(), pair);
        pairs.create();
        pairs.open();
        File* both[] = {&station.file, &pairs};
        station.connection.beginTransaction(both, 5);
        station.add(client(1, "Клиент"));
        pairs.add();
        // Reported only after both adds, so the parent looks at the directory while the
        // transaction is open.
        self.ready();
        self.waitForGo();
        station.connection.commit();
        // Becomes the result of wait in the parent, so 0 there means that the commit succeeded.
        return station.connection.errorCode();
    });
    ASSERT_TRUE(live.waitReady());
    const std::vector<std::string> before = leftovers(dir.path());
    {
        ClientStation next(dir.path(), false);
        std::vector<std::string> now = leftovers(dir.path());
        for (const std::string& name : before) {
            // Looks for each earlier name instead of comparing whole lists, because the new
            // station adds a session file of its own.
            EXPECT_NE(std::find(now.begin(), now.end(), name), now.end()) << name;
        }
    }
    live.go();
    EXPECT_EQ(live.wait(), 0);
    // A fresh station reads the record back, so the commit is seen in the file and not only in the
    // writer's error code.
    ClientStation after(dir.path(), false);
    after.record.setNumber(NUM, 1);
    after.file.get(NUM_KEY);
    EXPECT_EQ(after.connection.errorCode(), 0);
}
