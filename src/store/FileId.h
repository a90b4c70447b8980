#pragma once

#include <array>
#include <string_view>

namespace fund::store {

enum class FileId { Base, Variant, Novoe, Region, Kredit, Podbor };

inline constexpr std::array<FileId, 6> allFiles = {FileId::Base,   FileId::Variant, FileId::Novoe,
                                                   FileId::Region, FileId::Kredit,  FileId::Podbor};

// "Base", "Variant" ...: the file's label in messages.
std::string_view fileLabel(FileId id);
// "BASE", "VARIANT" ...: the name under which the driver knows the file.
std::string_view diskName(FileId id);

} // namespace fund::store
