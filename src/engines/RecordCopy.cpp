/*
 * Takes a record buffer apart into three parallel vectors with one slot for each declared field,
 * and can write them back or compare them with a buffer. The type flag says which of text and
 * number counts; the other slot gets an empty filler so that one index serves all three. No
 * declaration is kept, so a buffer passed in later must have the same layout.
 */
#include "engines/RecordCopy.h"

#include "platform/driver/FileDeclaration.h"

namespace fund::engines {

RecordCopy RecordCopy::of(const driver::FileDeclaration& declaration, const driver::RecordBuffer& record) {
    RecordCopy copy;
    for (int i = 0; i < static_cast<int>(declaration.fields.size()); ++i) {
        const bool isText = declaration.fields[static_cast<std::size_t>(i)].type == driver::FieldType::Text;
        copy.m_isText.push_back(isText);
        copy.m_text.emplace_back(isText ? record.text(i) : std::string_view());
        copy.m_number.push_back(isText ? 0 : record.number(i));
    }
    return copy;
}

RecordCopy RecordCopy::cleared(const driver::FileDeclaration& declaration) {
    driver::GenericRecord blank(declaration);
    blank.clear();
    return of(declaration, blank);
}

void RecordCopy::copyTo(driver::RecordBuffer& record) const {
    for (int i = 0; i < static_cast<int>(m_text.size()); ++i) {
        copyFieldTo(i, record);
    }
}

void RecordCopy::copyFieldTo(int field, driver::RecordBuffer& record) const {
    const auto i = static_cast<std::size_t>(field);
    // A default copy has no fields and so leaves the record alone. A negative field becomes a huge
    // index and is skipped too.
    if (i >= m_text.size()) {
        return;
    }
    if (m_isText[i]) {
        record.setText(field, m_text[i]);
    } else {
        record.setNumber(field, m_number[i]);
    }
}

bool RecordCopy::sameAs(const driver::RecordBuffer& record) const {
    for (int i = 0; i < static_cast<int>(m_text.size()); ++i) {
        const auto n = static_cast<std::size_t>(i);
        if (m_isText[n] ? record.text(i) != m_text[n] : record.number(i) != m_number[n]) {
            return false;
        }
    }
    return true;
}

} // namespace fund::engines
