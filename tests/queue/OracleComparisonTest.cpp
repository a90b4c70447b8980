/*
 * Runs the real matching procedures and their step-by-step counterparts on identical data and
 * demands equal contents after each step. For each seed the same generated data goes into both
 * working directories, and four steps then run on both sides, each starting from what the previous
 * one left. The first difference ends the test, with the seed and step named in the trace.
 */
#include "MatchingData.h"
#include "OracleMatchNewHousing.h"
#include "OracleMatchPairs.h"
#include "TempDir.h"
#include "platform/ui/MessageService.h"
#include "queue/MatchNewHousing.h"
#include "queue/MatchPairs.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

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

TEST(OracleComparison, RandomFilesGiveTheSameContentsAsTheStepByStepRuns) {
    ui::ScriptedMessages messages;
    Twin fast;
    Twin oracle;
    constexpr unsigned seeds = 200;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Generated once and written twice, so both sides start equal.
        const MatchingData data = MatchingData::small(random);
        data.write(fast.state, true);
        data.write(oracle.state, true);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            ASSERT_EQ(step.fast(fast.state), 0);
            ASSERT_EQ(step.oracle(oracle.state), 0);
            const MatchingData got = MatchingData::read(fast.state);
            const MatchingData expected = MatchingData::read(oracle.state);
            ASSERT_TRUE(got == expected) << firstDifference(got, expected);
        }
    }
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
