#pragma once

// The contracts "на чистом листе": the client's values with their captions inside the
// fund's wording (ContractTemplate), signature lines and the page number, one contract a
// page. The pre-printed form's layout stays in ReportDefinition ("на бланке").

#include "platform/report/ReportLayout.h"
#include "reports/ContractTemplate.h"

namespace fund::reports {

// `newHousing` adds the new building's row and reads the client joined with a variant.
report::ReportLayout ContractSheetLayout(const ContractTemplate& wording, bool newHousing);

} // namespace fund::reports
