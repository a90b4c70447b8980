#pragma once

#include <string>
#include <string_view>

namespace fund::store {

struct Zhurnal;

// The HASH a change-log entry must carry: SHA-256 over every other field as stored (text
// without its trailing blanks, numbers in digits) and the HASH of the entry before it
// (empty for the first), as 64 lower-case hex digits.
std::string EntryHash(const Zhurnal& entry, std::string_view previousHash);

} // namespace fund::store
