/*
 * Converts between the stored fields of a record and the values that controls work with. Reading
 * trims and decodes text and scales units by the field's places; writing goes the other way,
 * checks first that the value fits, and gives back a message, or an empty string once the value is
 * stored. A refused value returns before any setter runs, so the record keeps what it had. The
 * closures hold the record by reference, so it must outlive the binding.
 */
#include "engines/RecordFieldBinding.h"

#include "platform/dates/Date.h"
#include "platform/driver/FileDeclaration.h"
#include "platform/numbers/Decimal.h"
#include "platform/text/Cp1251.h"
#include "platform/text/Tr.h"

namespace fund::engines {

picture::Value fieldValue(const driver::FileDeclaration& declaration, const driver::RecordBuffer& record,
                          int field) {
    const driver::FieldDeclaration& f = declaration.fields[static_cast<std::size_t>(field)];
    switch (f.type) {
    case driver::FieldType::Text:
        return text::fromCp1251(text::trimRight(record.text(field)));
    case driver::FieldType::Decimal:
        return numbers::Decimal::fromUnits(record.number(field), f.places);
    case driver::FieldType::Byte:
        return numbers::Decimal(record.number(field));
    case driver::FieldType::Date:
        return dates::Date::fromDayNumber(static_cast<std::int32_t>(record.number(field)));
    }
    return std::string();
}

ui::ValueBinding bindField(const driver::FileDeclaration& declaration, driver::RecordBuffer& record,
                           int field) {
    // The write closure gets its own copy of this, but read refers to the declaration itself,
    // which must therefore live as long as the binding.
    const driver::FieldDeclaration f = declaration.fields[static_cast<std::size_t>(field)];
    ui::ValueBinding binding;
    binding.read = [&declaration, &record, field] { return fieldValue(declaration, record, field); };
    binding.write = [f, &record, field](const picture::Value& value) -> std::string {
        switch (f.type) {
        case driver::FieldType::Text: {
            // A value of another type than string is written as an empty text.
            const auto* utf8 = std::get_if<std::string>(&value);
            const auto bytes = text::toCp1251(utf8 ? *utf8 : std::string());
            if (!bytes) {
                return fund::text::Tr::tr("The text holds a character the data files cannot store.");
            }
            // The length counts Windows-1251 bytes without trailing blanks, so a Cyrillic letter
            // that takes two bytes in UTF-8 counts once, and padding alone is never a reason to
            // refuse.
            if (text::trimRight(*bytes).size() > static_cast<std::size_t>(f.size)) {
                return text::Tr::arg(fund::text::Tr::tr("The text is longer than %1 characters."),
                                     {std::to_string(f.size)});
            }
            record.setText(field, *bytes);
            return {};
        }
        case driver::FieldType::Decimal:
        case driver::FieldType::Byte: {
            const auto* number = std::get_if<numbers::Decimal>(&value);
            const numbers::Decimal v = number ? *number : numbers::Decimal();
            if (f.type == driver::FieldType::Byte) {
                const std::int64_t units = v.unitsAt(0);
                if (units < 0 || units > 255) {
                    return fund::text::Tr::tr("The value must lie between 0 and 255.");
                }
                record.setNumber(field, units);
                return {};
            }
            if (!v.fits(f.size, f.places)) {
                return fund::text::Tr::tr("The value has more digits than the field holds.");
            }
            // The number is stored as units of its last decimal: with two places 12.5 becomes
            // 1250.
            record.setNumber(field, v.unitsAt(f.places));
            return {};
        }
        case driver::FieldType::Date: {
            const auto* date = std::get_if<dates::Date>(&value);
            // A value that is no date is stored as day 0.
            record.setNumber(field, date ? date->dayNumber() : 0);
            return {};
        }
        }
        return {};
    };
    return binding;
}

} // namespace fund::engines
