#pragma once

// The text of a change-log entry's IZMEN: one line per changed field, "LABEL<tab>old<tab>new",
// with backslash, tab and line break inside a value written as \\, \t and \n, so every
// value comes back exactly as it was.

#include <string>
#include <string_view>
#include <vector>

namespace fund::store {

struct FieldChange {
    std::string label;
    std::string before;
    std::string after;

    friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

std::string encodeChanges(const std::vector<FieldChange>& changes);
std::vector<FieldChange> decodeChanges(std::string_view text);

} // namespace fund::store
