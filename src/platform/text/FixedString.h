#pragma once

// A text field of a record: exactly N bytes of Windows-1251, padded with blanks.

#include "platform/text/Cp1251.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace fund::text {

template <std::size_t N> class FixedString {
public:
    static constexpr std::size_t size = N;

    FixedString() { clear(); }

    void clear() { m_bytes.fill(' '); }

    // Copies Windows-1251 bytes, cutting at N and padding with blanks: for copies
    // between fields of the program, whose widths are fixed by the layouts.
    void setBytes(std::string_view cp1251) {
        clear();
        std::copy_n(cp1251.begin(), std::min(cp1251.size(), N), m_bytes.begin());
    }

    // Sets the field from UTF-8 text; false (field unchanged) when the text does not
    // fit in N characters or holds a character outside the code page.
    bool setUtf8(std::string_view utf8) {
        auto bytes = toCp1251(utf8);
        if (!bytes || trimRight(*bytes).size() > N) {
            return false;
        }
        setBytes(trimRight(*bytes));
        return true;
    }

    std::string_view bytes() const { return {m_bytes.data(), N}; }
    std::string_view trimmedBytes() const { return trimRight(bytes()); }
    std::string utf8() const { return fromCp1251(trimmedBytes()); }
    bool isBlank() const { return trimmedBytes().empty(); }

    friend bool operator==(const FixedString& a, const FixedString& b) { return a.m_bytes == b.m_bytes; }

private:
    std::array<char, N> m_bytes;
};

} // namespace fund::text
