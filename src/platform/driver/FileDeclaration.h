#pragma once

// The declaration of a keyed record file: its fields in record order and its keys.
// The driver builds the table, the key indexes and every query from this alone.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fund::driver {

enum class FieldType {
    Text,    // size = characters; Windows-1251, blank padded
    Decimal, // size = digits, places = digits after the point; held as units (value * 10^places)
    Byte,    // 0..255
    Date,    // day number, 0 = no date
};

struct FieldDeclaration {
    std::string label; // "NUM", "NOM"... (the column name)
    FieldType type = FieldType::Text;
    int size = 0;
    int places = 0;
};

struct KeyPart {
    int field = 0;
    bool descending = false;
};

struct KeyDeclaration {
    std::string label; // "NUM_KEY"
    std::vector<KeyPart> parts;
    bool unique = false;
    bool primary = false;
    bool ignoreCase = true; // text components compare letter-case blind
    bool optional = true;   // a record whose components are all blank or zero has no entry
};

struct FileDeclaration {
    std::string label;    // "Base": the table name and the file's label in messages
    std::string prefix;   // "BAS"
    std::string diskName; // "BASE": the file name in the working directory, without extension
    std::vector<FieldDeclaration> fields;
    std::vector<KeyDeclaration> keys;

    int fieldIndex(std::string_view label) const; // -1 when unknown (case-insensitive)
};

// The record buffer the driver reads into and writes from. It belongs to the caller
// (one per file and per-thread state); the driver only goes through this interface.
class RecordBuffer {
public:
    virtual ~RecordBuffer() = default;
    // Windows-1251 bytes, exactly the field's width.
    virtual std::string_view text(int field) const = 0;
    // Decimal units, byte value or day number.
    virtual std::int64_t number(int field) const = 0;
    virtual void setText(int field, std::string_view cp1251) = 0; // pads or cuts to the width
    virtual void setNumber(int field, std::int64_t value) = 0;
    // Strings to blanks, numbers and dates to zero.
    virtual void clear() = 0;
};

// A record buffer over any FileDeclaration, for tools, tests and benchmarks.
class GenericRecord final : public RecordBuffer {
public:
    explicit GenericRecord(const FileDeclaration& declaration);
    std::string_view text(int field) const override;
    std::int64_t number(int field) const override;
    void setText(int field, std::string_view cp1251) override;
    void setNumber(int field, std::int64_t value) override;
    void clear() override;

private:
    int width(int field) const; // -1: no text field
    const FileDeclaration& m_declaration;
    std::vector<int> m_width; // of each text field, -1 for the others, asked once
    std::vector<std::string> m_text;
    std::vector<std::int64_t> m_number;
};

} // namespace fund::driver
