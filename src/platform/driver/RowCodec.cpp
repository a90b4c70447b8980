/*
 * Converts records between the caller's buffer, the Row that is stored and the plain field list,
 * using types and scales looked up once from the Schema. A row holds one cell per field and then
 * the folded copies, so a method that fills cells does the fields first and folds from their text.
 * keyValues relies on those copies being current, and refold renews one after its text has
 * changed.
 */
#include "platform/driver/RowCodec.h"

#include "platform/text/Cp1251.h"

namespace fund::driver {

// The schema is kept by reference and must outlive the codec. With an invalid schema both tables
// stay empty, so type and scale must not be called.
RowCodec::RowCodec(const Schema& schema) : m_schema(schema) {
    if (schema.valid()) {
        for (int f = 0; f < schema.fieldCount(); ++f) {
            m_types.push_back(schema.storedType(f));
            m_scales.push_back(schema.scale(f));
        }
    }
}

void RowCodec::cellFromBuffer(const RecordBuffer& buffer, int f, Cell& cell) const {
    switch (type(f)) {
    case StoredType::Integer:
        cell.number = buffer.number(f);
        break;
    case StoredType::Real:
        cell.number = buffer.number(f);
        // The number counts the smallest units: with two places 1250 has the scale 100 and is
        // stored as 12.5.
        cell.real = static_cast<double>(cell.number) / scale(f);
        break;
    case StoredType::Text:
        cell.text = text::fromCp1251(text::trimRight(buffer.text(f)));
        break;
    }
}

void RowCodec::rowFromBuffer(const RecordBuffer& buffer, Row& row) const {
    const int fields = m_schema.fieldCount();
    const std::vector<int>& folded = m_schema.foldedFields();
    // With five fields of which two are folded the row has seven cells, the copies being cells 5
    // and 6.
    row.cells.resize(static_cast<std::size_t>(fields) + folded.size());
    for (int f = 0; f < fields; ++f) {
        cellFromBuffer(buffer, f, row.cells[static_cast<std::size_t>(f)]);
    }
    for (std::size_t i = 0; i < folded.size(); ++i) {
        row.cells[static_cast<std::size_t>(fields) + i].text =
            text::foldUtf8(row.cells[static_cast<std::size_t>(folded[i])].text);
    }
}

void RowCodec::rowToBuffer(const Row& row, RecordBuffer& buffer, std::string& scratch) const {
    for (int f = 0; f < m_schema.fieldCount(); ++f) {
        const Cell& cell = row.cells[static_cast<std::size_t>(f)];
        if (type(f) == StoredType::Text) {
            text::toCp1251Lossy(cell.text, scratch);
            buffer.setText(f, scratch);
        } else {
            // Decimals return through the whole number and not through the double, so no rounding
            // comes in.
            buffer.setNumber(f, cell.number);
        }
    }
}

// The key must be a real one, not -1, and the row's folded copies up to date.
std::vector<KeyValue> RowCodec::keyValues(int key, const Row& row) const {
    std::vector<KeyValue> values;
    const KeyDeclaration& k = m_schema.declaration().keys[static_cast<std::size_t>(key)];
    values.reserve(k.parts.size());
    for (int p = 0; p < m_schema.partCount(key); ++p) {
        const int field = k.parts[static_cast<std::size_t>(p)].field;
        const Cell& cell = row.cells[static_cast<std::size_t>(field)];
        KeyValue value;
        value.type = m_schema.componentType(key, p);
        const bool negated = m_schema.componentNegated(key, p);
        switch (value.type) {
        case StoredType::Integer:
            // A descending component is indexed negated, so the value compared with it is negated
            // too: 7 becomes -7.
            value.integer = negated ? -cell.number : cell.number;
            break;
        case StoredType::Real:
            value.real = negated ? -cell.real : cell.real;
            break;
        case StoredType::Text:
            value.text =
                m_schema.componentFolded(key, p)
                    ? row.cells[foldedCell(m_schema.foldedSlot(field))].text
                    : cell.text;
            break;
        }
        values.push_back(std::move(value));
    }
    return values;
}

void RowCodec::storedFields(const Row* row, std::vector<StoredField>& into) const {
    // Without a row nothing is added. Otherwise the fields go behind whatever the list already
    // holds.
    if (row == nullptr) {
        return;
    }
    into.reserve(static_cast<std::size_t>(m_schema.fieldCount()));
    for (int f = 0; f < m_schema.fieldCount(); ++f) {
        const Cell& cell = row->cells[static_cast<std::size_t>(f)];
        into.push_back(StoredField{cell.number, cell.text});
    }
}

void RowCodec::rowFromStored(std::span<const StoredField> fields, Row& row) const {
    const std::vector<int>& folded = m_schema.foldedFields();
    // The copies start right after the given fields, which agrees with foldedCell only when the
    // list holds every field of the schema.
    row.cells.resize(fields.size() + folded.size());
    for (std::size_t f = 0; f < fields.size(); ++f) {
        row.cells[f].number = fields[f].number;
        row.cells[f].real = static_cast<double>(fields[f].number) / m_scales[f];
        row.cells[f].text = std::string(fields[f].text);
    }
    for (std::size_t i = 0; i < folded.size(); ++i) {
        row.cells[fields.size() + i].text =
            text::foldUtf8(row.cells[static_cast<std::size_t>(folded[i])].text);
    }
}

void RowCodec::refold(int field, Row& row) const {
    if (const int slot = m_schema.foldedSlot(field); slot >= 0) {
        row.cells[foldedCell(slot)].text =
            text::foldUtf8(row.cells[static_cast<std::size_t>(field)].text);
    }
}

} // namespace fund::driver
