/*
 * Writes a Position as one line of text and reads it back against a Schema. encode sets a head,
 * one part per key component and the rowid in a row with a bar between them; escaped text holds no
 * bar, so decode can split first and interpret the parts afterwards. The letter in front of a
 * component picks its parser. decode gives a whole Position or nothing, since a malformed part
 * ends it at once. Key 1 with the text "A B", the number 7 and rowid 42 becomes K1|tA%20B|i7|42.
 */
#include "platform/driver/Position.h"

#include <charconv>

namespace fund::driver {
namespace {

constexpr char separator = '|';

// The separator and '%' are refused along with blanks and bytes from 0x7F up: a raw one would
// split a part in two or start a false escape.
bool plainByte(unsigned char c) {
    return c > 0x20 && c < 0x7F && c != separator && c != '%';
}

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (plainByte(c)) {
            out += ch;
        } else {
            out += '%';
            // The high half comes first: a blank, 0x20, becomes %20. Each byte of a UTF-8 letter
            // gets an escape of its own.
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
}

// Takes capitals only, the form appendEscaped writes; -1 marks anything else.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two digits must follow the sign. In "%4" i + 2 equals the size, so the text is refused
        // before a read past its end.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int hi = hexDigit(text[i + 1]);
        const int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

template <typename T> std::optional<T> parseNumber(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end is compared too: "12x"
    // yields 12 but is refused. A number out of range is refused through ec.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

template <typename T> void appendNumber(std::string& out, T value) {
    // Enough for both types in use: a 64-bit integer takes at most 20 characters, the shortest
    // form of a double at most 24.
    char buffer[40];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, end);
}

} // namespace

std::string Position::encode() const {
    std::string out;
    out.reserve(64);
    out += key < 0 ? 'R' : 'K';
    if (key >= 0) {
        appendNumber(out, key);
        for (const KeyValue& value : values) {
            out += separator;
            // Tested before the type, because the letters for NULL and blob stand in place of the
            // type's own.
            if (value.held != KeyValue::Held::Typed) {
                // a hand-edited NULL or blob: the place keeps it as stored
                out += value.held == KeyValue::Held::Null ? 'n' : 'b';
                appendEscaped(out, value.text);
                continue;
            }
            switch (value.type) {
            case StoredType::Integer:
                out += 'i';
                appendNumber(out, value.integer);
                break;
            case StoredType::Real:
                // The shortest form that reads back as the same double.
                out += 'r';
                appendNumber(out, value.real);
                break;
            case StoredType::Text:
                out += 't';
                appendEscaped(out, value.text);
                break;
            }
        }
    }
    out += separator;
    appendNumber(out, rowid);
    return out;
}

std::optional<Position> Position::decode(std::string_view text, const Schema& schema) {
    // An encoded position ends in a digit of the rowid, so blanks and NULs at the end can only be
    // padding.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.remove_suffix(1);
    }
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the last character to push the final part. Empty text gives a single
    // empty part, which the test for two refuses.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() < 2 || parts.front().empty()) {
        return std::nullopt;
    }
    Position position;
    const auto rowid = parseNumber<std::int64_t>(parts.back());
    if (!rowid) {
        return std::nullopt;
    }
    position.rowid = *rowid;
    if (parts.front() == "R") {
        return parts.size() == 2 ? std::optional(position) : std::nullopt;
    }
    if (parts.front()[0] != 'K') {
        return std::nullopt;
    }
    const auto key = parseNumber<int>(parts.front().substr(1));
    // Besides the components there are the head and the rowid: a key of two components needs four
    // parts.
    if (!key || *key < 0 || *key >= schema.keyCount() ||
        static_cast<int>(parts.size()) != schema.partCount(*key) + 2) {
        return std::nullopt;
    }
    position.key = *key;
    for (int p = 0; p < schema.partCount(*key); ++p) {
        const std::string_view part = parts[static_cast<std::size_t>(p) + 1];
        if (part.empty()) {
            return std::nullopt;
        }
        // The letter tells the kind stored, which a hand edit may have made another than
        // the field's.
        KeyValue value;
        const std::string_view body = part.substr(1);
        switch (part[0]) {
        case 'i': {
            const auto n = parseNumber<std::int64_t>(body);
            if (!n) {
                return std::nullopt;
            }
            value.type = StoredType::Integer;
            value.integer = *n;
            break;
        }
        case 'r': {
            const auto d = parseNumber<double>(body);
            if (!d) {
                return std::nullopt;
            }
            value.type = StoredType::Real;
            value.real = *d;
            break;
        }
        case 't':
        case 'b':
        case 'n': {
            auto s = unescape(body);
            if (!s || (part[0] == 'n' && !s->empty())) {
                return std::nullopt;
            }
            value.type = StoredType::Text;
            value.held = part[0] == 't' ? KeyValue::Held::Typed
                         : part[0] == 'b' ? KeyValue::Held::Blob
                                          : KeyValue::Held::Null;
            value.text = std::move(*s);
            break;
        }
        default:
            return std::nullopt;
        }
        position.values.push_back(std::move(value));
    }
    return position;
}

} // namespace fund::driver
