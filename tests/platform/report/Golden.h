#pragma once

// Golden text files: a test's output compared with the file kept next to the test.
// With FUND_REGENERATE_GOLDEN=1 in the environment the files are written instead.

#include <filesystem>
#include <string>

namespace fund::testing {

// Passes (as a gtest assertion) when `actual` equals the file's content; on a mismatch
// the first differing line is reported.
void expectGolden(const std::filesystem::path& file, const std::string& actual);

} // namespace fund::testing
