/*
 * Turns the raw cells of the engine's current page into picture values for a list box, one cell
 * per call. A display column leads to a field index, and the declared type of that field decides
 * how the cell's bytes or units are read. The model holds no rows itself, just references to the
 * engine and the declaration, so both must outlive it.
 */
#include "engines/PageModel.h"

#include "engines/BrowseEngine.h"
#include "platform/dates/Date.h"
#include "platform/driver/FileDeclaration.h"
#include "platform/numbers/Decimal.h"
#include "platform/text/Cp1251.h"

namespace fund::engines {

PageModel::PageModel(const BrowseEngine& engine, const driver::FileDeclaration& declaration)
    : m_engine(engine), m_declaration(declaration) {}

int PageModel::rowCount() const {
    return m_engine.page().count();
}

picture::Value PageModel::value(int row, int column) const {
    const PageQueue& page = m_engine.page();
    const auto& fields = m_engine.definition().displayFields;
    // Rows count from 1 and columns from 0. A cell outside the page gives an empty text here,
    // before at() could throw.
    if (row < 1 || row > page.count() || column < 0 || column >= static_cast<int>(fields.size())) {
        return std::string();
    }
    const FieldValue& cell = page.at(row).fields[static_cast<std::size_t>(column)];
    const driver::FieldDeclaration& f =
        m_declaration.fields[static_cast<std::size_t>(fields[static_cast<std::size_t>(column)])];
    switch (f.type) {
    case driver::FieldType::Text:
        return text::fromCp1251(text::trimRight(cell.text));
    case driver::FieldType::Decimal:
        return numbers::Decimal::fromUnits(cell.number, f.places);
    case driver::FieldType::Byte:
        return numbers::Decimal(cell.number);
    case driver::FieldType::Date:
        return dates::Date::fromDayNumber(static_cast<std::int32_t>(cell.number));
    }
    return std::string();
}

} // namespace fund::engines
