#pragma once

// The text of a context menu: items separated by '|'. An item "-" is a separator; a leading
// '~' greys an item out; a leading '-' or '+' makes it a check item, unticked or ticked; '&'
// marks the access key ("&&" is a plain ampersand). Items are numbered from 1 in order,
// disabled ones included and separators not.

#include <string>
#include <string_view>
#include <vector>

namespace fund::ui {

struct PopupEntry {
    bool separator = false;
    std::string text; // UTF-8 caption with its '&' marks, as a Qt action takes it
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    char32_t accessKey = 0; // the character after a single '&', 0 when none
    int number = 0;         // 1-based item number; 0 for a separator
};

class PopupText {
public:
    explicit PopupText(std::string_view text);

    const std::vector<PopupEntry>& entries() const { return m_entries; }
    int itemCount() const { return m_itemCount; }
    // The entry of item `number`, nullptr when there is none.
    const PopupEntry* item(int number) const;
    // The caption without '&' marks.
    static std::string plainText(std::string_view caption);

private:
    std::vector<PopupEntry> m_entries;
    int m_itemCount = 0;
};

} // namespace fund::ui
