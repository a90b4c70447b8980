/*
 * Delivers a report's rows one per call, leaving each in the thread state's record buffers. open()
 * sets the key order, compiles the filter and, where the definition names a key value, positions
 * the file on it. next() then walks the primary file and, in a joined report, finishes one
 * client's variants before it reads the next client.
 */
#include "reports/ReportView.h"

#include "platform/driver/File.h"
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
    // only a filter in force may narrow the view down to its key value
    if (ok && m_filter && !m_definition.keyEquals.empty()) {
        // Reading from the key value on skips records, which is right only while the filter would
        // reject them too.
        ok = seekKeyValue();
    }
    return ok;
}

bool ReportView::seekKeyValue() {
    m_keyField = -1;
    const expr::Scope::Getter* getter = m_scope.find(m_definition.keyEquals);
    driver::File& file = m_state.file(m_definition.primary);
    const driver::FileDeclaration& declaration = file.declaration();
    if (getter == nullptr || m_definition.key < 0 ||
        static_cast<std::size_t>(m_definition.key) >= declaration.keys.size()) {
        return true; // read through the filter alone
    }
    const int field = declaration.keys[static_cast<std::size_t>(m_definition.key)].parts.front().field;
    // The value is sought and compared as an integer, which a text field cannot give, so such a
    // key is read in full.
    if (declaration.fields[static_cast<std::size_t>(field)].type == driver::FieldType::Text) {
        return true;
    }
    const int places = declaration.fields[static_cast<std::size_t>(field)].places;
    // Scaled by the field's own decimal places, so that the same integer fits setNumber here and
    // the comparison in nextPrimary.
    m_keyValue = (*getter)().toNumber().unitsAt(places);
    file.buffer().clear();
    file.buffer().setNumber(field, m_keyValue);
    file.setKeyValue(m_definition.key);
    if (!m_state.error().ok()) {
        return false;
    }
    // Set only once the file is positioned, because a field of 0 or more switches on the stop test
    // in nextPrimary.
    m_keyField = field;
    return true;
}

// A client with two variants gives two rows: the first call reads the client and its first
// variant, the second the other variant; the third finds no more and moves on to the next client.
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
        if (m_keyField >= 0 && file.buffer().number(m_keyField) != m_keyValue) {
            return driver::RecordNotAvailable; // past the key value: no further record can pass
        }
        if (!m_filter || m_filter->isTrue()) {
            return 0;
        }
    }
}

// The client's first variant, or one row with empty variant fields.
int ReportView::firstVariant() {
    driver::File& variants = m_state.file(store::FileId::Variant);
    // Clearing removes the previous client's variant, or the foreign record that ended its run,
    // before the key is set.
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
