#pragma once

// The rows a report reads: its primary file in the order of a key, under a filter, and
// for the new-housing contract each client joined with its variants (a client without
// one still gives one row, with the variant fields empty).

#include "platform/expr/Expression.h"
#include "platform/expr/Scope.h"
#include "reports/ReportDefinition.h"

#include <cstdint>
#include <optional>

namespace fund::store {
class ThreadState;
}

namespace fund::reports {

class ReportView {
public:
    // `scope` names what the filter reads; it must outlive the view.
    ReportView(store::ThreadState& state, const ReportDefinition& definition, const expr::Scope& scope);

    // Sets the order and the filter. False when either could not be set; the view is then
    // read without its filter.
    bool open();
    // The next row into the record buffers: 0, 33 at the end, or the driver's error code.
    int next();

private:
    bool seekKeyValue();
    int nextPrimary();
    int firstVariant();
    int nextVariant();

    store::ThreadState& m_state;
    const ReportDefinition& m_definition;
    const expr::Scope& m_scope;
    std::optional<expr::Expression> m_filter;
    bool m_inVariants = false; // the current client has further variants to read
    int m_keyField = -1;       // the field the records read must hold m_keyValue in
    std::int64_t m_keyValue = 0;
};

} // namespace fund::reports
