#pragma once

// Where the column widths an operator drags are kept, per list (a key naming its window and
// list) and column. The program keeps them in its settings so they come back at the next
// start; by default, and in tests, they last as long as the process.

#include <QString>
#include <map>

namespace fund::ui {

class ColumnWidthStore {
public:
    virtual ~ColumnWidthStore() = default;
    // Item id -> width in dialog units, as saved for this list and format; empty when none.
    virtual std::map<int, int> load(const QString& list, const QString& format) = 0;
    virtual void save(const QString& list, const QString& format, const std::map<int, int>& widths) = 0;
};

// The store in force: the one set last, else one in memory.
ColumnWidthStore& columnWidthStore();
void setColumnWidthStore(ColumnWidthStore* store); // nullptr restores the default

// Keeps the widths in memory: the default, and what tests use.
class MemoryColumnWidths final : public ColumnWidthStore {
public:
    std::map<int, int> load(const QString& list, const QString& format) override;
    void save(const QString& list, const QString& format, const std::map<int, int>& widths) override;

private:
    struct Saved {
        QString format;
        std::map<int, int> widths;
    };
    std::map<QString, Saved> m_saved;
};

} // namespace fund::ui
