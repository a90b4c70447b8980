/*
 * Looks up fields by label and keeps one record in memory for a declaration given at run time.
 * Each field has a slot in both a text and a number vector, and its cached width decides which one
 * is used: 0 or more means text, -1 a number. A wrong field index or kind reads as empty or 0 and
 * is ignored on writing. The declaration is held by reference, so it must outlive the record and
 * keep its fields unchanged.
 */
#include "platform/driver/FileDeclaration.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace fund::driver {
namespace {

bool sameLabel(std::string_view a, std::string_view b) {
    // Labels of different lengths compare unequal; the casts keep toupper defined for bytes above
    // 127.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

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

GenericRecord::GenericRecord(const FileDeclaration& declaration)
    : m_declaration(declaration), m_text(declaration.fields.size()), m_number(declaration.fields.size(), 0) {
    for (std::size_t f = 0; f < declaration.fields.size(); ++f) {
        m_width.push_back(isText(declaration, static_cast<int>(f)) ? std::max(declaration.fields[f].size, 0) : -1);
    }
    clear();
}

int GenericRecord::width(int field) const {
    return field >= 0 && field < static_cast<int>(m_width.size()) ? m_width[static_cast<std::size_t>(field)] : -1;
}

// The view points into the record's own storage, so a later setText() or clear() changes what it
// shows.
std::string_view GenericRecord::text(int field) const {
    if (width(field) < 0) {
        return {};
    }
    return m_text[static_cast<std::size_t>(field)];
}

std::int64_t GenericRecord::number(int field) const {
    // width() gives -1 for a number and for an unknown index alike, so the range is tested
    // separately here.
    if (field < 0 || field >= static_cast<int>(m_width.size()) || m_width[static_cast<std::size_t>(field)] >= 0) {
        return 0;
    }
    return m_number[static_cast<std::size_t>(field)];
}

void GenericRecord::setText(int field, std::string_view cp1251) {
    const int w = width(field);
    if (w < 0) {
        return;
    }
    // the value always has the field's width (see clear()): overwritten in place
    const auto width = static_cast<std::size_t>(w);
    std::string& value = m_text[static_cast<std::size_t>(field)];
    value.resize(width);
    const std::size_t taken = std::min(cp1251.size(), width);
    // With width 5, "AB" takes 2 characters and gets 3 blanks, while "ABCDEFG" is cut to "ABCDE".
    // Unlike a plain copy, move allows the source to be a view of this same field.
    std::char_traits<char>::move(value.data(), cp1251.data(), taken);
    std::char_traits<char>::assign(value.data() + taken, width - taken, ' ');
}

void GenericRecord::setNumber(int field, std::int64_t value) {
    if (field < 0 || field >= static_cast<int>(m_width.size()) || m_width[static_cast<std::size_t>(field)] >= 0) {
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
