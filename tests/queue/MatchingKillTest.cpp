/*
 * Checks that a matching run killed at any moment leaves its files either untouched or fully
 * updated. The test stores one generated data set, times a complete run in a child process and
 * keeps the contents before and after it. Each trial then stores the same data in a fresh
 * directory, starts the run in another child, kills it after a random delay and compares what is
 * left with both contents.
 */
#include "ChildProcess.h"
#include "MatchingData.h"
#include "TempDir.h"
#include "platform/ui/MessageService.h"
#include "queue/MatchNewHousing.h"
#include "queue/MatchPairs.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace fund;
using namespace fund::testing;
namespace fs = std::filesystem;

namespace {

using Run = int (*)(store::ThreadState&);

// A fresh directory's files (or its schema on a server) holding `data`.
void store(const fs::path& dir, const MatchingData& data) {
    store::ThreadState state(dir);
    store::ProcedureFiles files(state, store::Procedure::BrowseBase);
    data.write(state);
}

// Opens a state of its own on each call, so it sees what the files hold and nothing kept in memory
// by an earlier step.
MatchingData contentsOf(const fs::path& dir) {
    store::ThreadState state(dir);
    store::ProcedureFiles files(state, store::Procedure::BrowseBase);
    return MatchingData::read(state);
}

// The run in a process of its own, as the client list would run it; the time it took.
std::chrono::microseconds runInChild(const fs::path& dir, Run run) {
    ChildProcess child([&](ChildProcess& self) {
        store::ThreadState state(dir);
        store::ProcedureFiles files(state, store::Procedure::BrowseBase);
        // Signalled once the files are open, so the time measured covers the run, the closing of
        // the files and the end of the process, but not the opening.
        self.ready();
        if (run(state) != 0) {
            // The body returns no value, so a failed run is reported by an exception.
            throw std::runtime_error("run failed");
        }
    });
    EXPECT_TRUE(child.waitReady());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.wait(), 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

struct KillCase {
    const char* name;
    Run run;
};

// GoogleTest prints the parameter through this operator; otherwise it would show the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const KillCase& c) {
    return out << c.name;
}

class MatchingKillTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(MatchingKillTest, KilledRunLeavesTheFilesAsBeforeOrAsAfter) {
    ui::ScriptedMessages messages;
    std::mt19937 seeded(7);
    const MatchingData data = MatchingData::large(seeded, 2000);
    TempDir finished;
    store(finished.path(), data);
    const MatchingData before = contentsOf(finished.path());
    const auto duration = runInChild(finished.path(), GetParam().run);
    const MatchingData after = contentsOf(finished.path());
    // If the run changed nothing, before and after would be equal and no trial could tell them
    // apart.
    ASSERT_FALSE(after == before);

    std::mt19937 random(11);
    // half the kills anywhere in the run, half around its commit, where the files are written
    const long length = duration.count();
    std::uniform_int_distribution<long> anywhere(0, length);
    // For a run of 1,000 microseconds this gives delays from 800 to 1,100, so some kills may come
    // after the run has ended.
    std::uniform_int_distribution<long> nearCommit(length * 8 / 10, length * 11 / 10);
    int asBefore = 0;
    int asAfter = 0;
    constexpr int trials = 10;
    for (int i = 0; i < trials; ++i) {
        TempDir trial;
        store(trial.path(), data);
        // The data must start out equal to the first directory's, or the comparison after the kill
        // would prove nothing.
        ASSERT_TRUE(contentsOf(trial.path()) == before);
        {
            ChildProcess child([&](ChildProcess& self) {
                store::ThreadState state(trial.path());
                store::ProcedureFiles files(state, store::Procedure::BrowseBase);
                self.ready();
                GetParam().run(state);
            });
            ASSERT_TRUE(child.waitReady());
            std::this_thread::sleep_for(
                std::chrono::microseconds(i % 2 == 0 ? anywhere(random) : nearCommit(random)));
            child.kill();
            // Waiting makes sure the child is gone before the files are opened again here.
            child.wait();
        }
        const MatchingData found = contentsOf(trial.path());
        if (found == before) {
            ++asBefore;
        } else if (found == after) {
            ++asAfter;
        } else {
            ADD_FAILURE() << "trial " << i
                          << ": neither before nor after; against after: " << firstDifference(found, after);
        }
    }
    // killed in the middle at least once, or the trials showed nothing
    EXPECT_GT(asBefore, 0);
    std::cout << GetParam().name << ": " << asBefore << " killed before the commit, " << asAfter
              << " after; a run takes " << duration.count() / 1000 << " ms\n";
}

// MatchNewHousing also has an overload that takes counts; the type Run selects the one with the
// state alone. The names become part of the test names, so they must be unique and contain no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Runs, MatchingKillTest,
                         ::testing::Values(KillCase{"Pairs", queue::MatchPairs},
                                           KillCase{"NewHousing", queue::MatchNewHousing}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
