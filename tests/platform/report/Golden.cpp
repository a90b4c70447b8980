/*
 * Compares a test's text with a stored file byte for byte and, when they differ, looks for the
 * first unequal line to report. With the regenerate variable set to 1 it writes the file, creating
 * its directory, and checks nothing, so such a run cannot show a difference.
 */
#include "Golden.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fund::testing {

void expectGolden(const std::filesystem::path& file, const std::string& actual) {
    const char* regenerate = std::getenv("FUND_REGENERATE_GOLDEN");
    if (regenerate != nullptr && std::string(regenerate) == "1") {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    // ASSERT_TRUE returns from the function on failure, which gtest allows only where the return
    // type is void.
    ASSERT_TRUE(in) << "missing golden file " << file << " (run with FUND_REGENERATE_GOLDEN=1)";
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() == actual) {
        return;
    }
    std::istringstream a(actual);
    std::istringstream e(expected.str());
    std::string lineA;
    std::string lineE;
    for (int n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        if (!moreA && !moreE) {
            break;
        }
        // When one text runs out before the other, its side is printed as an end mark.
        if (!moreA || !moreE || lineA != lineE) {
            ADD_FAILURE() << file.filename() << " line " << n << "\n  expected: " << (moreE ? lineE : "<end>")
                          << "\n  actual:   " << (moreA ? lineA : "<end>");
            return;
        }
    }
}

} // namespace fund::testing
