#pragma once

// Binds a control to one field of a record buffer, whatever its type, through the values
// pictures show and read.

#include "platform/ui/ValueBinding.h"

namespace fund::driver {
struct FileDeclaration;
class RecordBuffer;
} // namespace fund::driver

namespace fund::engines {

// The field's value as a picture shows it: UTF-8 text without trailing blanks, an exact
// decimal, or a date.
picture::Value fieldValue(const driver::FileDeclaration& declaration, const driver::RecordBuffer& record,
                          int field);

// Reads and writes `field` of `record`; a number with more integer digits than the field
// holds is refused with a reason instead of being cut.
ui::ValueBinding bindField(const driver::FileDeclaration& declaration, driver::RecordBuffer& record,
                           int field);

} // namespace fund::engines
