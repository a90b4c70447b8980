#include "reports/ReportView.h"

#include "store/ThreadState.h"

namespace fund::reports {

ReportView::ReportView(store::ThreadState& state, const ReportDefinition& definition,
                       const expr::Scope& scope)
    : m_state(state), m_definition(definition), m_scope(scope) {}

bool ReportView::open() {
    m_inVariants = false;
    m_filter.reset();
    driver::File& file = m_state.file(m_definition.primary);
    file.setKeyOrder(m_definition.key);
    bool ok = m_state.error().ok();
    if (!m_definition.filter.empty()) {
        expr::CompileResult compiled = expr::Expression::compile(m_definition.filter, m_scope);
        if (compiled) {
            m_filter = std::move(compiled.expression);
        } else {
            ok = false;
        }
    }
    return ok;
}

int ReportView::next() {
    if (m_inVariants) {
        const int code = nextVariant();
        if (code != driver::RecordNotAvailable) {
            return code;
        }
    }
    const int code = nextPrimary();
    if (code != 0 || !m_definition.joinVariants) {
        return code;
    }
    return firstVariant();
}

int ReportView::nextPrimary() {
    driver::File& file = m_state.file(m_definition.primary);
    for (;;) {
        file.next();
        const int code = m_state.error().code;
        if (code != 0) {
            return code;
        }
        if (!m_filter || m_filter->isTrue()) {
            return 0;
        }
    }
}

// The client's first variant, or one row with empty variant fields.
int ReportView::firstVariant() {
    driver::File& variants = m_state.file(store::FileId::Variant);
    m_state.VAR.clear();
    m_state.VAR.NUM = m_state.BAS.NUM.value();
    variants.setKeyValue(store::Variant::NUM_KEY);
    if (!m_state.error().ok()) {
        return m_state.error().code;
    }
    const int code = nextVariant();
    if (code == driver::RecordNotAvailable) {
        m_state.VAR.clear();
        return 0;
    }
    return code;
}

int ReportView::nextVariant() {
    m_state.file(store::FileId::Variant).next();
    const int code = m_state.error().code;
    if (code == 0 && m_state.VAR.NUM.value() == m_state.BAS.NUM.value()) {
        m_inVariants = true;
        return 0;
    }
    m_inVariants = false;
    return code == 0 ? driver::RecordNotAvailable : code;
}

} // namespace fund::reports
