#pragma once

// What tells one report of the program from another: the file it reads, in which order
// and under which filter, how many records count as 100 %, the file named when reading
// fails, and its layout.

#include "platform/report/ReportLayout.h"
#include "store/FileId.h"
#include "store/OpenFiles.h"

#include <functional>
#include <string>

namespace fund::reports {

struct ReportDefinition {
    store::Procedure procedure = store::Procedure::ReportQueue;
    store::FileId primary = store::FileId::Base;
    int key = 0;
    std::string filter; // empty: every record
    // The scope value (such as "numg") that the key's first field must equal for the filter
    // to hold: the view then starts at it through the key and stops past it, instead of
    // filtering every record. Empty: the whole order is read.
    std::string keyEquals;
    // true: the primary file's record count at the start is 100 %; false: 500
    bool countRecords = true;
    std::string errorFile; // named by RecordRetrievalError
    // each client row is joined with its variants; a client without one still gives a row
    bool joinVariants = false;
    // Rows a window has computed (a client's queue history) instead of the primary file's
    // records: each call puts the next row where the layout's names read it and returns
    // true, false after the last. The procedure's files are opened all the same.
    std::function<bool()> nextRow;
    long long rowCount = 0; // nextRow's rows, which count as 100 %
    report::ReportLayout layout;
};

// The estimate that counts as 100 % for a filtered report.
inline constexpr long filteredEstimate = 500;

// How the two contracts are laid out: on a plain sheet with their captions, wording and
// signature lines (the default), or as bare values placed for the fund's pre-printed forms.
// One choice for the whole program, made in the frame's File menu.
enum class ContractLayout { PlainSheet, PrintedForm };
ContractLayout contractLayout();
void setContractLayout(ContractLayout layout);

ReportDefinition queueReport();
ReportDefinition contractReport();
ReportDefinition podborReport();
ReportDefinition newContractReport();

} // namespace fund::reports
