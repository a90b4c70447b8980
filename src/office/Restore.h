#pragma once

// Putting a backup copy back into the working directory: refused while any program has the
// directory open, the files it replaces kept as a copy first, and every data file taken from
// the one copy (a data file the copy lacks is removed, so it starts empty), never a mix.

#include <filesystem>
#include <string>
#include <vector>

namespace fund::office {

struct RestoreResult {
    enum class Status { Restored, Refused, Failed };
    Status status = Status::Failed;
    std::string message;                         // for the operator, Russian
    std::vector<std::filesystem::path> sessions; // Refused: the session files that show it
    std::filesystem::path kept;                  // the copy of the files replaced
};

// What refuses a restore of `copyFolder` now, empty when nothing does: the copy is not whole,
// or programs have `directory` open.
RestoreResult CheckRestore(const std::filesystem::path& directory, const std::filesystem::path& copyFolder);

// Restores `copyFolder` into `directory`; the files replaced are kept as a copy under
// `keepTarget` first.
RestoreResult RestoreBackup(const std::filesystem::path& directory, const std::filesystem::path& copyFolder,
                            const std::filesystem::path& keepTarget);

} // namespace fund::office
