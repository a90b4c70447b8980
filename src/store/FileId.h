#pragma once

#include <array>
#include <string_view>

namespace fund::store {

// Zhurnal, the change log, is written only by the store's hook, never by a window.
enum class FileId { Base, Variant, Novoe, Region, Kredit, Podbor, Zhurnal, Cepochka };

inline constexpr std::array<FileId, 8> allFiles = {FileId::Base,   FileId::Variant, FileId::Novoe,
                                                   FileId::Region, FileId::Kredit,  FileId::Podbor,
                                                   FileId::Zhurnal, FileId::Cepochka};

// "Base", "Variant" ...: the file's label in messages.
std::string_view fileLabel(FileId id);
// "BASE", "VARIANT" ...: the name under which the driver knows the file.
std::string_view diskName(FileId id);

} // namespace fund::store
