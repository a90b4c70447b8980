#pragma once

// The pages of a report run, in page order: each entry names a stored page image.

#include <string>
#include <vector>

namespace fund::report {

struct PreviewEntry {
    std::string PRINTPREVIEWIMAGE; // at most 80 characters
};

using PreviewQueue = std::vector<PreviewEntry>;

} // namespace fund::report
