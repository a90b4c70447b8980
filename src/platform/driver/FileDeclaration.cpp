/*
 * Looks up a field's index by its label and holds one record's values in memory, addressed by
 * those indexes. Text and numbers sit in two parallel vectors sized from the declaration, and the
 * field's type decides which of them counts. An index out of range or of the wrong type reads as
 * an empty view or 0, and writing to it does nothing.
 */
#include "platform/driver/FileDeclaration.h"

#include <algorithm>
#include <cctype>

namespace fund::driver {
namespace {

// The casts matter for label bytes above 0x7F: toupper is undefined for negative values other than
// EOF.
bool sameLabel(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

// Also false for an index out of range, so the number accessors check the bounds themselves.
bool isText(const FileDeclaration& declaration, int field) {
    return field >= 0 && field < static_cast<int>(declaration.fields.size()) &&
           declaration.fields[static_cast<std::size_t>(field)].type == FieldType::Text;
}

} // namespace

int FileDeclaration::fieldIndex(std::string_view label) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (sameLabel(fields[i].label, label)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Only a reference to the declaration is kept, so it must outlive the record.
GenericRecord::GenericRecord(const FileDeclaration& declaration)
    : m_declaration(declaration), m_text(declaration.fields.size()), m_number(declaration.fields.size(), 0) {
    clear();
}

std::string_view GenericRecord::text(int field) const {
    if (!isText(m_declaration, field)) {
        return {};
    }
    return m_text[static_cast<std::size_t>(field)];
}

std::int64_t GenericRecord::number(int field) const {
    if (field < 0 || field >= static_cast<int>(m_number.size()) || isText(m_declaration, field)) {
        return 0;
    }
    return m_number[static_cast<std::size_t>(field)];
}

void GenericRecord::setText(int field, std::string_view cp1251) {
    if (!isText(m_declaration, field)) {
        return;
    }
    const auto i = static_cast<std::size_t>(field);
    const auto width = static_cast<std::size_t>(std::max(m_declaration.fields[i].size, 0));
    std::string& value = m_text[i];
    // With width 5, "AB" gains three blanks and "ABCDEFG" is cut to "ABCDE".
    value.assign(cp1251.substr(0, width));
    value.resize(width, ' ');
}

void GenericRecord::setNumber(int field, std::int64_t value) {
    if (field < 0 || field >= static_cast<int>(m_number.size()) || isText(m_declaration, field)) {
        return;
    }
    m_number[static_cast<std::size_t>(field)] = value;
}

void GenericRecord::clear() {
    for (std::size_t i = 0; i < m_declaration.fields.size(); ++i) {
        m_number[i] = 0;
        if (m_declaration.fields[i].type == FieldType::Text) {
            m_text[i].assign(static_cast<std::size_t>(std::max(m_declaration.fields[i].size, 0)), ' ');
        } else {
            m_text[i].clear();
        }
    }
}

} // namespace fund::driver
