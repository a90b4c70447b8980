#pragma once

// What a variant selection window has captured for booking: the highlighted client and
// the variant current at that moment. Taken on each NewSelection of the client list, so a
// booking follows the client row, not a later highlight in the variant list.

#include "platform/numbers/Decimal.h"
#include "platform/text/FixedString.h"

#include <cstdint>

namespace fund::results {

struct ClientChoice {
    numbers::DecimalField<5, 0> NUM;
    std::uint8_t KOLKOM = 0; // rooms wanted
    std::uint8_t ETAG = 0;   // floor wanted
    std::uint8_t NOW = 0;    // the client's state: 1 waiting, 2 booked
    text::FixedString<20> NASVANIE;
};

} // namespace fund::results
