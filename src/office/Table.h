#pragma once

// A table saved to a spreadsheet: a header row, then rows of typed cells. Any window can
// hand its rows over this way (a list, a log, a plan): text is UTF-8, numbers are exact
// decimals saved as numbers with their places, dates are saved as dates, and an empty cell
// stays empty.

#include "platform/dates/Date.h"
#include "platform/numbers/Decimal.h"

#include <string>
#include <variant>
#include <vector>

namespace fund::office {

using Cell = std::variant<std::monostate, std::string, numbers::Decimal, dates::Date>;
using Row = std::vector<Cell>;

// Where the rows come from, one at a time, so a long table can be saved in steps.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual std::vector<std::string> headers() const = 0;
    // The next row in place of `row`, which holds the row before (its cells' storage may
    // be reused); false at the end, or on a failure that error() then names.
    virtual bool next(Row& row) = 0;
    virtual std::string error() const { return {}; }
    // How much is done, 0..100.
    virtual int percent() const = 0;
    // Rows saved after the table, below an empty row (the client list's remaining credit).
    virtual std::vector<Row> trailer() { return {}; }
};

} // namespace fund::office
