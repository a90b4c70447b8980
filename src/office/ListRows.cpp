/*
 * Feeds a list window's records to a saved table by walking its browse engine. The constructor
 * matches column headers and pictures to display fields and begins the walk; next() turns each
 * page entry into typed cells, and the destructor ends the walk. The first next() narrows the file
 * to the fields needed, and the end of the rows or destruction widens it again. Narrowing and
 * widening must stay paired, since the setting is on the file reached through the thread state.
 */
#include "office/ListRows.h"

#include "engines/BrowseEngine.h"
#include "platform/driver/Errors.h"
#include "platform/driver/File.h"
#include "platform/picture/Picture.h"
#include "platform/text/Cp1251.h"
#include "reports/NamedFields.h"
#include "store/ThreadState.h"

#include <algorithm>
#include <map>
#include <utility>

namespace fund::office {
namespace {

using driver::FieldType;

// Depth first, so columns come out in the format's order. A nested group without a header of its
// own passes the outer one down; one with a header replaces it.
void collect(const std::vector<ui::FormatItem>& items, const std::string& group,
             std::vector<std::pair<std::string, std::string>>& out) {
    for (const ui::FormatItem& item : items) {
        if (item.isGroup) {
            collect(item.children, item.header.value_or(group), out);
        } else {
            out.emplace_back(group, item.header.value_or(""));
        }
    }
}

Cell fromPictureValue(const picture::Value& value) {
    return std::visit([](const auto& v) { return Cell(v); }, value);
}

} // namespace

std::vector<std::string> columnHeaders(const ui::FormatString& format) {
    std::vector<std::pair<std::string, std::string>> columns; // group, header
    collect(format.items(), "", columns);
    std::map<std::string, int> uses;
    // Bare headers are counted before any label is changed, so the first of several equal headers
    // gets its group too: "Ком" under two groups becomes two prefixed labels. One outside a named
    // group stays bare.
    for (const auto& c : columns) {
        ++uses[c.second];
    }
    std::vector<std::string> out;
    out.reserve(columns.size());
    for (const auto& [group, header] : columns) {
        std::string& label = out.emplace_back(header);
        if (uses[header] > 1 && !group.empty()) {
            label.insert(0, group + ": ");
        }
    }
    return out;
}

ListRows::ListRows(store::ThreadState& state, engines::BrowseEngine& engine, const ui::FormatString& format)
    : m_state(state), m_engine(engine), m_declaration(state.file(engine.definition().file).declaration()),
      m_headers(columnHeaders(format)) {
    for (const ui::FormatItem* column : format.columns()) {
        m_pictures.push_back(picture::Picture::compile(column->picture));
    }
    // cell() uses one index for the column and its display field, so columns or fields beyond the
    // shorter list are dropped.
    const std::size_t shown = std::min(m_headers.size(), engine.definition().displayFields.size());
    m_headers.resize(shown);
    m_pictures.resize(shown);
    m_total = m_engine.fileRecords();
    m_engine.beginWalk();
}

ListRows::~ListRows() {
    // Widened before the walk ends, so that the highlighted record that comes back is not read in
    // part.
    readWholeRecords();
    m_engine.endWalk();
}

// The walk needs the columns and what the list's filters read: a wide record then costs
// only those fields' conversion. Set only while the rows are read, so that nothing else
// the window reads meanwhile (its totals, its page) gets a record in part.
void ListRows::readShownFields() {
    const engines::BrowseDefinition& definition = m_engine.definition();
    reports::NamedFields named(m_state, definition.file);
    for (const int field : definition.displayFields) {
        named.addName(m_declaration.prefix + ":" + m_declaration.fields[static_cast<std::size_t>(field)].label);
    }
    for (const engines::SortOrder& order : definition.sortOrders) {
        named.addExpression(order.filter);
    }
    if (const auto fields = named.fields(); fields && !fields->empty()) {
        m_state.file(definition.file).readFields(*fields);
        m_partial = true;
    }
}

void ListRows::readWholeRecords() {
    if (std::exchange(m_partial, false)) {
        m_state.file(m_engine.definition().file).readFields({});
    }
}

std::vector<std::string> ListRows::headers() const {
    return m_headers;
}

// Into the row's cell, whose text keeps its storage from the row before.
void ListRows::cell(std::size_t column, const engines::FieldValue& value, Cell& out) const {
    const int field = m_engine.definition().displayFields[column];
    const driver::FieldDeclaration& f = m_declaration.fields[static_cast<std::size_t>(field)];
    const auto& picture = m_pictures[column];
    switch (f.type) {
    case FieldType::Text: {
        auto* text = std::get_if<std::string>(&out);
        if (text == nullptr) {
            text = &out.emplace<std::string>();
        }
        text::fromCp1251(text::trimRight(value.text), *text);
        return;
    }
    case FieldType::Date:
        out = dates::Date::fromDayNumber(static_cast<std::int32_t>(value.number));
        return;
    case FieldType::Decimal:
    case FieldType::Byte: {
        // Tested before the date picture, so a zero under a blank-when-zero picture gives an empty
        // cell and not a null date.
        if (value.number == 0 && picture && picture->blankWhenZero()) {
            out = std::monostate{};
            return;
        }
        const int places = f.type == FieldType::Decimal ? f.places : 0;
        if (picture && picture->kind() == picture::Kind::Date) {
            out = dates::Date::fromDayNumber(static_cast<std::int32_t>(value.number));
            return;
        }
        // The stored number counts decimal units: 12345 with 2 places is 123.45, and a Byte has no
        // places.
        out = numbers::Decimal::fromUnits(value.number, places);
        return;
    }
    }
    // Other field types give an empty cell, which also clears what the reused cell held from the
    // row before.
    out = std::monostate{};
}

bool ListRows::next(Row& row) {
    if (!std::exchange(m_started, true)) {
        readShownFields();
    }
    engines::PageEntry& entry = m_entry;
    if (!m_engine.walkNext(entry)) {
        if (m_engine.walkError() != driver::ErrorCode::RecordNotAvailable) {
            // Must not stay empty: ExportRun::step() takes an empty error for a normal end and
            // would complete the file.
            m_error = m_state.error().text.empty() ? "ошибка чтения файла" : m_state.error().text;
        }
        // Done before returning, as ExportRun::complete() asks for trailer() next, whose summary
        // works on the same thread state.
        readWholeRecords();
        return false;
    }
    ++m_read;
    row.resize(m_headers.size());
    for (std::size_t c = 0; c < m_headers.size(); ++c) {
        cell(c, entry.fields[c], row[c]);
    }
    return true;
}

int ListRows::percent() const {
    if (m_total <= 0) {
        return 0;
    }
    // 50 rows of 200 give 25, and 200 of 200 still give 99; ExportRun reports 100 only once the
    // file has its final name.
    return static_cast<int>(std::min<std::int64_t>(99, m_read * 100 / m_total));
}

std::vector<Row> ListRows::trailer() {
    std::vector<Row> out;
    if (m_engine.definition().savedSummary) {
        for (const auto& [caption, value] : m_engine.definition().savedSummary(m_state)) {
            out.push_back(Row{Cell(caption), fromPictureValue(value)});
        }
    }
    return out;
}

} // namespace fund::office
