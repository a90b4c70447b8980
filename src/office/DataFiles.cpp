/*
 * Lists the files of a working directory: the data file names come from the store's own table
 * without looking at the disk, the session files from a scan of the directory.
 */
#include "office/DataFiles.h"

#include "store/FileId.h"

#include <algorithm>

namespace fund::office {

std::vector<std::string> dataFileNames() {
    std::vector<std::string> out;
    out.reserve(store::allFiles.size());
    for (store::FileId id : store::allFiles) {
        out.push_back(std::string(store::diskName(id)) + ".db");
    }
    return out;
}

std::vector<std::filesystem::path> openSessions(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".fund-") && name.ends_with(".session")) {
            out.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace fund::office
