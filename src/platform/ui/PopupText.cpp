/*
 * Parses a popup text in one pass, cutting it at each '|' and stripping the leading marks of each
 * part to fill an entry. The caption keeps its '&' marks, from which the access key is found;
 * plainText() removes them on request.
 */
#include "platform/ui/PopupText.h"

#include "platform/text/Utf8.h"

#include <algorithm>

namespace fund::ui {
namespace {

// The UTF-8 character at `pos`; a malformed one stands for its first byte.
char32_t characterAt(std::string_view text, std::size_t pos) {
    // Through unsigned char, as a byte above 0x7F could otherwise turn negative and widen to a
    // huge character.
    const auto lead = static_cast<unsigned char>(text[pos]);
    return text::decodeUtf8(text, pos).value_or(lead);
}

char32_t accessKeyOf(std::string_view caption) {
    // Stops one short of the end, so a lone '&' at the very end marks no key.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') {
            continue;
        }
        if (caption[i + 1] == '&') {
            ++i; // "&&" is a literal ampersand
            continue;
        }
        return characterAt(caption, i + 1);
    }
    return 0;
}

} // namespace

PopupText::PopupText(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('|', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view part = text.substr(start, end - start);
        // For the last part this moves start past text.size(), which ends the loop.
        start = end + 1;
        if (part.empty()) {
            continue; // "a||b" and a trailing '|' add nothing
        }
        PopupEntry entry;
        // A run of dashes such as "---" is a separator too. Empty parts must be gone by now, as
        // all_of is true for them.
        if (std::all_of(part.begin(), part.end(), [](char c) { return c == '-'; })) {
            entry.separator = true;
            m_entries.push_back(entry);
            continue;
        }
        // Marks may be combined in either order: "~+Bold" becomes a disabled, ticked "Bold". The
        // last character is kept as the caption even if it is a mark, so "~" alone is an enabled
        // item.
        while (part.size() > 1 && (part.front() == '~' || part.front() == '-' || part.front() == '+')) {
            if (part.front() == '~') {
                entry.enabled = false;
            } else {
                entry.checkable = true;
                entry.checked = part.front() == '+';
            }
            part.remove_prefix(1);
        }
        entry.text = std::string(part);
        entry.accessKey = accessKeyOf(part);
        // "Cut|-|Paste" numbers Cut 1 and Paste 2; the separator keeps 0.
        entry.number = ++m_itemCount;
        m_entries.push_back(std::move(entry));
    }
}

const PopupEntry* PopupText::item(int number) const {
    for (const PopupEntry& entry : m_entries) {
        if (!entry.separator && entry.number == number) {
            return &entry;
        }
    }
    return nullptr;
}

// Drops single '&' marks and halves double ones: "Save && E&xit" gives "Save & Exit".
std::string PopupText::plainText(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

} // namespace fund::ui
