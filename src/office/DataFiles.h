#pragma once

// The data files of a working directory as the backup and the restore see them: every
// file the store knows, by its name on disk, and the session files of the programs that
// have the directory open.

#include <filesystem>
#include <string>
#include <vector>

namespace fund::office {

// "BASE.db", "VARIANT.db" ...: every data file of the store, in the store's order.
std::vector<std::string> dataFileNames();

// The session files (".fund-<random>.session") of the programs that have `directory` open.
std::vector<std::filesystem::path> openSessions(const std::filesystem::path& directory);

} // namespace fund::office
