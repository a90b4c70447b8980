#pragma once

// Between a caller's record buffer and a stored row, the same for every backend: text to
// and from UTF-8 without trailing blanks, decimals with places as REAL, the folded copies of
// case-blind key text, and the key components in the form their index compares them.

#include "platform/driver/ChangeObserver.h"
#include "platform/driver/FileDeclaration.h"
#include "platform/driver/Schema.h"
#include "platform/driver/StoredRow.h"

#include <span>
#include <string>
#include <vector>

namespace fund::driver {

class RowCodec {
public:
    explicit RowCodec(const Schema& schema);

    StoredType type(int field) const { return m_types[static_cast<std::size_t>(field)]; }
    double scale(int field) const { return m_scales[static_cast<std::size_t>(field)]; }
    // Where a row keeps the folded copy of slot `slot` (Schema::foldedSlot): after the fields.
    std::size_t foldedCell(int slot) const {
        return static_cast<std::size_t>(m_schema.fieldCount()) + static_cast<std::size_t>(slot);
    }

    void cellFromBuffer(const RecordBuffer& buffer, int field, Cell& cell) const;
    // Every field and the folded copies.
    void rowFromBuffer(const RecordBuffer& buffer, Row& row) const;
    // `scratch` keeps its storage from record to record.
    void rowToBuffer(const Row& row, RecordBuffer& buffer, std::string& scratch) const;
    std::vector<KeyValue> keyValues(int key, const Row& row) const;
    void storedFields(const Row* row, std::vector<StoredField>& into) const;
    // A row (without identity) of stored fields, folded copies made.
    void rowFromStored(std::span<const StoredField> fields, Row& row) const;
    // The folded copy of `field` from its text, when it has one.
    void refold(int field, Row& row) const;

private:
    const Schema& m_schema;
    std::vector<StoredType> m_types;
    std::vector<double> m_scales;
};

} // namespace fund::driver
