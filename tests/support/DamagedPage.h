#pragma once

// Damage of the kind a failing disk or a half-copied file leaves: one page of a data file
// overwritten with zeros, behind the driver's back.

#include <filesystem>
#include <string>

namespace fund::testing {

// The page numbers of a data file's table and of one of its indexes (by index name).
int tableRootPage(const std::filesystem::path& file);
int indexRootPage(const std::filesystem::path& file, const std::string& index);

// Overwrites page `page` (1-based) with zeros. With `announce` the file's change counter
// moves too, as after any commit, so connections that hold the file read the page again.
void damagePage(const std::filesystem::path& file, int page, bool announce = false);
void damageTableRoot(const std::filesystem::path& file, bool announce = false);

} // namespace fund::testing
