#pragma once

// The process-wide values every window sees, guarded by one mutex.

#include "platform/numbers/Decimal.h"
#include "platform/text/FixedString.h"

namespace fund::store {

// Texts of the new-building form, last shown.
struct NewBuildingTexts {
    text::FixedString<20> NASVANIEG;
    text::FixedString<20> REGIONG;
    text::FixedString<20> ADRESG;
    numbers::DecimalField<5, 0> CENAM2G;
};

// The client number the contract reports filter on.
numbers::Decimal numg();
void setNumg(const numbers::Decimal& value);

NewBuildingTexts newBuildingTexts();
void setNewBuildingTexts(const NewBuildingTexts& texts);

// Start-up state: NUMG 0, the new-building texts blank.
void resetGlobals();

} // namespace fund::store
