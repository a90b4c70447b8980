#pragma once

// A list window's rows as a table to save: the visible columns with their headers, in the
// list's current order (its filter applies), numbers as numbers and dates as dates, each
// shown as the list shows it (a zero under a picture that shows zero as blank stays empty),
// and after them the lines the window shows beside the list.

#include "engines/PageQueue.h"
#include "office/Table.h"
#include "platform/picture/Picture.h"
#include "platform/ui/FormatString.h"

#include <cstdint>
#include <optional>

namespace fund::driver {
struct FileDeclaration;
}

namespace fund::store {
class ThreadState;
}

namespace fund::engines {
class BrowseEngine;
} // namespace fund::engines

namespace fund::office {

class ListRows final : public RowSource {
public:
    // Walks the engine's file from the first record; the highlighted record comes back on
    // destruction.
    ListRows(store::ThreadState& state, engines::BrowseEngine& engine, const ui::FormatString& format);
    ~ListRows() override;
    ListRows(const ListRows&) = delete;
    ListRows& operator=(const ListRows&) = delete;

    std::vector<std::string> headers() const override;
    bool next(Row& row) override;
    std::string error() const override { return m_error; }
    int percent() const override;
    std::vector<Row> trailer() override;

private:
    void cell(std::size_t column, const engines::FieldValue& value, Cell& out) const;
    void readShownFields();
    void readWholeRecords();

    store::ThreadState& m_state;
    engines::BrowseEngine& m_engine;
    const driver::FileDeclaration& m_declaration;
    std::vector<std::string> m_headers;
    std::vector<std::optional<picture::Picture>> m_pictures;
    std::int64_t m_total = 0;
    std::int64_t m_read = 0;
    std::string m_error;
    bool m_started = false;
    bool m_partial = false; // the file reads only the walk's fields
    engines::PageEntry m_entry; // kept, so a row reuses the last one's buffers
};

// Column headers of a format string: a header that more than one column carries gets its
// group's in front ("Получаемые: Ком"), so each column of a saved list has its own name.
std::vector<std::string> columnHeaders(const ui::FormatString& format);

} // namespace fund::office
