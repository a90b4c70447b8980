/*
 * Collects which fields of one file are named by layouts, filter expressions and single names, so
 * a scan can read just those. The add methods may be called in any order and number: expressions
 * and layouts are broken into names, and each name ends in addName, which either marks a field,
 * ignores the name or sets m_whole. Once set, m_whole is never cleared, and fields() then gives no
 * list.
 */
#include "reports/NamedFields.h"

#include "platform/driver/File.h"
#include "platform/report/Paragraph.h"
#include "platform/report/ReportLayout.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <cctype>

namespace fund::reports {

namespace {

// The casts matter: toupper is undefined for negative char values. Texts of different length
// compare unequal.
bool sameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

bool startsName(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The colon belongs to a name, so a prefix and its label stay one token, as in BAS:NUM.
bool inName(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == ':';
}

} // namespace

NamedFields::NamedFields(store::ThreadState& state, store::FileId file)
    : m_state(state), m_file(file), m_read(state.file(file).declaration().fields.size(), false) {}

void NamedFields::addName(std::string_view name) {
    if (name.empty() || sameText(name, "NUMG")) {
        return; // nothing, or the client a run is about: no field of any file
    }
    // A name without a prefix cannot be tied to a field, so it asks for the whole record.
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
        m_whole = true;
        return;
    }
    const std::string_view prefix = name.substr(0, colon);
    const std::string_view label = name.substr(colon + 1);
    for (const store::FileId id : store::allFiles) {
        const driver::FileDeclaration& declaration = m_state.file(id).declaration();
        if (!sameText(declaration.prefix, prefix)) {
            continue;
        }
        const int field = declaration.fieldIndex(label);
        if (field < 0) {
            break; // a name bound to something else than a field
        }
        // A field of another file is understood but marks nothing, since it is not read from this
        // file's record.
        if (id == m_file) {
            m_read[static_cast<std::size_t>(field)] = true;
        }
        return;
    }
    m_whole = true;
}

// Scans from left to right and passes on names only. In BAS:NUM > 10 AND BAS:TEXT = 'it''s',
// addName gets BAS:NUM and BAS:TEXT; the number, the operator word and the quoted text are
// skipped.
void NamedFields::addExpression(std::string_view expression) {
    std::size_t i = 0;
    while (i < expression.size()) {
        const char c = expression[i];
        if (c == '\'') {
            // a text: up to its closing quote, '' being a quote inside it
            for (++i; i < expression.size(); ++i) {
                if (expression[i] == '\'') {
                    if (i + 1 < expression.size() && expression[i + 1] == '\'') {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            // Steps over the closing quote. With an unclosed text the index passes the end, which
            // simply ends the outer loop.
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            // Letters directly after a digit go with the number, so the E of 1E5 is not taken for
            // a name.
            while (i < expression.size() &&
                   (std::isalnum(static_cast<unsigned char>(expression[i])) != 0 || expression[i] == '.')) {
                ++i;
            }
        } else if (startsName(c)) {
            const std::size_t start = i;
            while (i < expression.size() && inName(expression[i])) {
                ++i;
            }
            const std::string_view name = expression.substr(start, i - start);
            if (!sameText(name, "AND") && !sameText(name, "OR") && !sameText(name, "NOT")) {
                addName(name);
            }
        } else {
            m_whole = m_whole || static_cast<unsigned char>(c) >= 0x80; // not a character of the grammar
            ++i;
        }
    }
}

void NamedFields::addLayout(const report::ReportLayout& layout) {
    for (const report::Band* band : {&layout.header, &layout.detail, &layout.footer}) {
        for (const report::Control& control : band->controls) {
            if (control.kind == report::ControlKind::Field) {
                addName(control.text);
            } else if (control.kind == report::ControlKind::Paragraph) {
                for (const report::ParagraphPiece& piece : report::parseParagraph(control.text)) {
                    if (piece.field) {
                        addName(piece.text);
                    }
                }
            }
        }
    }
}

// An empty list and no value differ: the first means that no field of this file was named, the
// second that the whole record is needed.
std::optional<std::vector<int>> NamedFields::fields() const {
    if (m_whole) {
        return std::nullopt;
    }
    std::vector<int> out;
    for (std::size_t f = 0; f < m_read.size(); ++f) {
        if (m_read[f]) {
            out.push_back(static_cast<int>(f));
        }
    }
    return out;
}

} // namespace fund::reports
