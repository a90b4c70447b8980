#pragma once

// Clients from a spreadsheet: every row checked as the client form checks what is typed
// into it (each field's picture: widths, dates, characters Windows-1251 holds; the costs the
// form refuses; rooms 1 to 5; districts the district file knows, or offered to be added),
// the refused rows kept with their reasons, and the accepted ones stored in one transaction,
// numbered as the form numbers new clients, or none at all.

#include "office/SheetReader.h"
#include "store/Records.h"

#include <string>
#include <vector>

namespace fund::store {
class ThreadState;
}

namespace fund::office {

struct RefusedRow {
    int line = 0; // the row's number in the spreadsheet, the header being 1
    std::vector<std::string> reasons;
};

struct ClientImportPlan {
    std::vector<store::Base> clients; // accepted, computed as the form computes them
    std::vector<int> lines;           // their rows in the spreadsheet
    std::vector<RefusedRow> refused;
    std::vector<std::string> newDistricts;   // unknown districts of accepted rows, to be added
    std::vector<std::string> ignoredColumns; // headers not taken, with why
    std::string error;                       // the table cannot be used at all
};

// The column names taken, as the saved client list and the client form name them.
std::vector<std::string> importedColumnNames();

// Checks the rows of `table` (its first row names the columns; the table ends at the first
// empty row). With `addDistricts` an unknown district is added, else its row is refused.
ClientImportPlan CheckClients(store::ThreadState& state, const SheetTable& table, bool addDistricts);

// Stores the plan's new districts and clients in one transaction; empty on success, else
// why nothing was stored.
std::string StoreClients(store::ThreadState& state, const ClientImportPlan& plan);

} // namespace fund::office
