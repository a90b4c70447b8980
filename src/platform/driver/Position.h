#pragma once

// The text form of a place in a file: the order (a key or the physical order), the key
// components of the record in their compared form, and its rowid. Only printable ASCII
// without blanks, so it survives being kept in a blank-padded text field.

#include "platform/driver/Schema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fund::driver {

struct Position {
    int key = -1; // -1: physical order
    std::vector<KeyValue> values;
    std::int64_t rowid = 0;

    std::string encode() const;
    // Empty when the text is not a position of this layout.
    static std::optional<Position> decode(std::string_view text, const Schema& schema);
};

} // namespace fund::driver
