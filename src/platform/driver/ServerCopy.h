#pragma once

// Moving a fund's data between the SQLite files of a working directory and a schema on a
// database server, either way: every record with its identity, revision and hold mark, the
// numbers handed out, and the identities used (so none is ever given again). The target must
// hold no records unless `replace` is given; the copy is one transaction on the target, kept
// only when the record counts and the sums of every numeric field agree on both sides.

#include "platform/driver/FileDeclaration.h"
#include "platform/driver/ServerAddress.h"

#include <filesystem>
#include <span>
#include <string>

namespace fund::driver {

struct CopyResult {
    std::string error;   // empty when done
    std::string summary; // one line per file: "Base: 1234 records"
    bool ok() const { return error.empty(); }
};

CopyResult copyToServer(const std::filesystem::path& directory, const ServerAddress& address,
                        std::span<const FileDeclaration* const> files, bool replace);
CopyResult copyFromServer(const ServerAddress& address, const std::filesystem::path& directory,
                          std::span<const FileDeclaration* const> files, bool replace);

} // namespace fund::driver
