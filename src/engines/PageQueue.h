#pragma once

// The one page of rows a list keeps in memory, top row first.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace fund::engines {

// One display field as the record holds it: Windows-1251 text or a number's units.
struct FieldValue {
    std::string text;
    std::int64_t number = 0;
    friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

struct PageEntry {
    std::vector<FieldValue> fields; // the list's display fields, in column order
    std::uint8_t MARK = 0;          // no list marks rows
    std::string POSITION;           // where the record is in the view
};

class PageQueue {
public:
    int count() const { return static_cast<int>(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    // `row` from 1.
    const PageEntry& at(int row) const { return m_entries.at(static_cast<std::size_t>(row - 1)); }
    const PageEntry& front() const { return m_entries.front(); }
    const PageEntry& back() const { return m_entries.back(); }

    void append(PageEntry entry) { m_entries.push_back(std::move(entry)); }
    void prepend(PageEntry entry) { m_entries.push_front(std::move(entry)); }
    void dropFirst() { m_entries.pop_front(); }
    void dropLast() { m_entries.pop_back(); }
    void remove(int row) { m_entries.erase(m_entries.begin() + (row - 1)); }
    void clear() { m_entries.clear(); }
    // 1-based row of the first entry at `position`, 0 when none.
    int find(const std::string& position) const;

private:
    std::deque<PageEntry> m_entries;
};

} // namespace fund::engines
