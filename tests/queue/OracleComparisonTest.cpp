#include "MatchingData.h"
#include "OracleMatchNewHousing.h"
#include "OracleMatchPairs.h"
#include "TempDir.h"
#include "TestServer.h"
#include "platform/driver/ServerAddress.h"
#include "platform/ui/MessageService.h"
#include "queue/MatchNewHousing.h"
#include "queue/MatchPairs.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace fund;
using namespace fund::testing;

namespace {

// The same generated files in two working directories: one for the real runs, one for
// the step-by-step ones.
struct Twin {
    // The order of the members matters: the state needs the directory's path and the files need
    // the state; destruction goes the other way round.
    TempDir dir;
    store::ThreadState state{dir.path()};
    store::ProcedureFiles files{state, store::Procedure::BrowseBase};
};

// A working directory on the SQLite files also when the tests run on the server.
struct SqliteTwin {
    TempDir dir;
    bool onFiles = std::filesystem::remove(dir.file(driver::settingsFileName));
    store::ThreadState state{dir.path()};
    store::ProcedureFiles files{state, store::Procedure::BrowseBase};
};

using Run = int (*)(store::ThreadState&);

struct Step {
    const char* name;
    Run fast;
    Run oracle;
};

// Each run twice, interleaved, so that later runs meet the flags, pairs and variants of earlier ones.
const Step steps[] = {
    {"pairs", queue::MatchPairs, OracleMatchPairs},
    {"new housing", queue::MatchNewHousing, OracleMatchNewHousing},
    {"pairs again", queue::MatchPairs, OracleMatchPairs},
    {"new housing again", queue::MatchNewHousing, OracleMatchNewHousing},
};

// Writes `data` into both directories, then runs each step on both (`ours` and `theirs` pick
// which of the step's runs) and compares the files after every one.
void expectTheSameAfterEveryStep(const MatchingData& data, store::ThreadState& left, Run Step::*ours,
                                 store::ThreadState& right, Run Step::*theirs) {
    data.write(left, true);
    data.write(right, true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ((step.*ours)(left), 0);
        ASSERT_EQ((step.*theirs)(right), 0);
        const MatchingData got = MatchingData::read(left);
        const MatchingData expected = MatchingData::read(right);
        ASSERT_TRUE(got == expected) << firstDifference(got, expected);
    }
}

TEST(OracleComparison, RandomFilesGiveTheSameContentsAsTheStepByStepRuns) {
    ui::ScriptedMessages messages;
    Twin fast;
    Twin oracle;
    constexpr unsigned seeds = 200;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const MatchingData data = MatchingData::small(random);
        ASSERT_NO_FATAL_FAILURE(expectTheSameAfterEveryStep(data, fast.state, &Step::fast, oracle.state, &Step::oracle));
    }
    EXPECT_TRUE(messages.shown().empty());
}

// The server and the files given the same queue leave the same pairs, flags and variants,
// run after run: the orders, the folded keys and the numbers handed out agree.
TEST(OracleComparison, TheServerAndTheFilesGiveTheSameContents) {
    if (!testsOnServer()) {
        GTEST_SKIP() << "compares the server with the files: runs among the server cases";
    }
    ui::ScriptedMessages messages;
    Twin server;
    SqliteTwin files;
    for (const unsigned seed : {1U, 2U, 3U, 4U, 5U, 0U}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // the last a queue as the fund keeps it, with its long runs of equal credits
        const MatchingData data = seed == 0 ? MatchingData::large(random, 3000) : MatchingData::small(random);
        ASSERT_NO_FATAL_FAILURE(expectTheSameAfterEveryStep(data, server.state, &Step::fast, files.state, &Step::fast));
    }
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
