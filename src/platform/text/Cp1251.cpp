#include "platform/text/Cp1251.h"

#include "platform/text/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace fund::text {
namespace {

// Unicode of the bytes 0x80..0xFF; 0x98 has no character and is kept as U+0098 so that
// any byte read from a file converts and converts back unchanged.
constexpr std::array<char32_t, 128> upperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Upper-case partner of each byte 0x80..0xFF (itself when it has none).
constexpr std::array<unsigned char, 128> makeUpper() {
    std::array<unsigned char, 128> up{};
    // Each byte starts as its own partner, so those not named in a pair below fold to themselves.
    for (int i = 0; i < 128; ++i) {
        up[i] = static_cast<unsigned char>(0x80 + i);
    }
    auto pair = [&up](int lower, int upper) { up[lower - 0x80] = static_cast<unsigned char>(upper); };
    // а..я lie exactly 0x20 above А..Я: 0xE0 folds to 0xC0 and 0xFF to 0xDF.
    for (int b = 0xE0; b <= 0xFF; ++b) {
        pair(b, b - 0x20);
    }
    // The remaining letters follow no fixed distance, so their pairs are listed, lower case first.
    pair(0x90, 0x80); pair(0x83, 0x81); pair(0x9A, 0x8A); pair(0x9C, 0x8C); pair(0x9D, 0x8D);
    pair(0x9E, 0x8E); pair(0x9F, 0x8F); pair(0xA2, 0xA1); pair(0xBC, 0xA3); pair(0xB4, 0xA5);
    pair(0xBA, 0xAA); pair(0xB3, 0xB2); pair(0xBE, 0xBD); pair(0xBF, 0xAF);
    // Ё and ё sort with Е
    pair(0xB8, 0xC5);
    // Ё is already upper case but is redirected as well; otherwise Ё and ё would fold to different
    // bytes.
    pair(0xA8, 0xC5);
    return up;
}
constexpr auto upperOf = makeUpper();

// The byte for a character, or -1 when the code page has none. А..я form one run in both encodings
// and are computed: U+0410 gives 0xC0, U+044F gives 0xFF.
int encodeByte(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<int>(cp);
    }
    if (cp >= 0x0410 && cp <= 0x044F) {
        return static_cast<int>(cp - 0x0410 + 0xC0);
    }
    // The run above covers bytes 0xC0..0xFF, so only the first 64 entries, bytes 0x80..0xBF, are
    // left to search.
    for (std::size_t i = 0; i < 64; ++i) {
        if (upperHalf[i] == cp) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

} // namespace

std::optional<std::string> toCp1251(std::string_view utf8) {
    std::string out;
    if (!toCp1251(utf8, out)) {
        return std::nullopt;
    }
    return out;
}

bool toCp1251(std::string_view utf8, std::string& out) {
    out.resize(utf8.size()); // never more bytes than the UTF-8 has
    // through pointers: a store through the string's own would make the compiler reload
    // its size and data after every byte (a record read converts every text field)
    char* const begin = out.data();
    char* to = begin;
    const auto* const first = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = first + utf8.size();
    const auto* from = first;
    while (from != end) {
        // А..я, the bulk of every name, without the general decoder: А..п are D0 90..D0 BF,
        // р..я D1 80..D1 8F
        if (end - from > 1) {
            const unsigned pair = static_cast<unsigned>(from[0]) << 8 | from[1];
            if (pair - 0xD090u < 0x30u) {
                *to++ = static_cast<char>(pair - 0xD090u + 0xC0u);
                from += 2;
                continue;
            }
            if (pair - 0xD180u < 0x10u) {
                *to++ = static_cast<char>(pair - 0xD180u + 0xF0u);
                from += 2;
                continue;
            }
        }
        if (*from < 0x80) {
            *to++ = static_cast<char>(*from++);
            continue;
        }
        std::size_t pos = static_cast<std::size_t>(from - first);
        const std::optional<char32_t> cp = decodeUtf8(utf8, pos);
        if (!cp) {
            return false;
        }
        const int byte = encodeByte(*cp);
        if (byte < 0) {
            return false;
        }
        *to++ = static_cast<char>(byte);
        from = first + pos;
    }
    out.resize(static_cast<std::size_t>(to - begin));
    return true;
}

std::string fromCp1251(std::string_view cp1251) {
    std::string out;
    fromCp1251(cp1251, out);
    return out;
}

namespace {

// The UTF-8 bytes of each byte of the upper half, at most three: looked up, not encoded,
// as a report converts every text of every page.
struct Utf8Bytes {
    char bytes[3];
    std::uint8_t size;
};

const std::array<Utf8Bytes, 128>& upperHalfUtf8() {
    static const std::array<Utf8Bytes, 128> table = [] {
        std::array<Utf8Bytes, 128> t{};
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string bytes = utf8Of(upperHalf[i]);
            std::copy(bytes.begin(), bytes.end(), t[i].bytes);
            t[i].size = static_cast<std::uint8_t>(bytes.size());
        }
        return t;
    }();
    return table;
}

} // namespace

void fromCp1251(std::string_view cp1251, std::string& out) {
    const auto& table = upperHalfUtf8();
    out.resize(cp1251.size() * 3);
    char* p = out.data();
    for (char c : cp1251) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *p++ = c;
        } else {
            const Utf8Bytes& u = table[b - 0x80];
            std::memcpy(p, u.bytes, 3); // the out has room for three
            p += u.size;
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

bool isRepresentable(std::string_view utf8) { return toCp1251(utf8).has_value(); }

char foldChar(char cp1251) {
    const auto b = static_cast<unsigned char>(cp1251);
    if (b >= 'a' && b <= 'z') {
        return static_cast<char>(b - 'a' + 'A');
    }
    if (b >= 0x80) {
        return static_cast<char>(upperOf[b - 0x80]);
    }
    return cp1251;
}

std::string fold(std::string_view cp1251) {
    std::string out(cp1251);
    for (char& c : out) {
        c = foldChar(c);
    }
    return out;
}

std::string foldUtf8(std::string_view utf8) {
    if (auto bytes = toCp1251(utf8)) {
        // trimRight returns a view into the folded temporary, which lives until the end of this
        // expression; keeping that view in a variable would leave it dangling.
        return fromCp1251(trimRight(fold(*bytes)));
    }
    // Text from outside the code page (an edited file): fold what is ASCII, keep the rest.
    std::string out(trimRight(utf8));
    // The bytes of a multi-byte character are all 0x80 or above, so none of them falls within
    // a..z.
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

int compareNoCase(std::string_view a, std::string_view b) {
    // With the padding gone first, a field holding "AB" and six blanks equals "ab".
    a = trimRight(a);
    b = trimRight(b);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned: where char is signed, Cyrillic bytes would be negative and sort
        // before Latin.
        const auto x = static_cast<unsigned char>(foldChar(a[i]));
        const auto y = static_cast<unsigned char>(foldChar(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // The common part is equal, so the shorter text comes first: "AB" before "ABC".
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

std::string_view trimRight(std::string_view s) {
    // fields are padded to their width, often mostly blanks: eight at a time first
    constexpr std::uint64_t eightBlanks = 0x2020202020202020;
    std::size_t n = s.size();
    // For 3 letters in a 20-byte field, n goes 20, 12, 4 here, and the loop below takes the last
    // blank to reach 3. memcpy allows any alignment, and byte order does not matter as all eight
    // bytes are alike.
    while (n >= sizeof eightBlanks) {
        std::uint64_t word = 0;
        std::memcpy(&word, s.data() + n - sizeof word, sizeof word);
        if (word != eightBlanks) {
            break;
        }
        n -= sizeof word;
    }
    while (n > 0 && s[n - 1] == ' ') {
        --n;
    }
    return s.substr(0, n);
}

std::size_t utf8Length(std::string_view utf8) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // A failed decode leaves pos where it was; without this step the loop would never end.
        if (!decodeUtf8(utf8, pos)) {
            ++pos;
        }
        ++count;
    }
    return count;
}

bool toCp1251Lossy(std::string_view utf8, std::string& out) {
    if (toCp1251(utf8, out)) {
        return true;
    }
    out.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        length = std::min(length, utf8.size() - i);
        auto one = toCp1251(utf8.substr(i, length));
        out += one && one->size() == 1 ? (*one)[0] : '?';
        i += length;
    }
    return false;
}

} // namespace fund::text
