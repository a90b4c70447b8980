/*
 * Turns a short picture code into a Picture object, which then shows values as text and reads
 * typed text back. compile() runs first and either fills every member the code calls for or
 * returns nothing, and the limits it sets there let the later int64 arithmetic go without overflow
 * checks. format() branches on the kind of value and then on the kind of picture; parse() branches
 * on the picture alone and hands back a value or a message. Where value and picture differ in
 * kind, the formatters call one another, or parse(), to convert. Afterwards a Picture is only
 * read.
 */
#include "platform/picture/Picture.h"

#include "platform/text/Cp1251.h"
#include "platform/text/Tr.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fund::picture {

namespace {

// Decimals and 18 digits are what an int64 of units holds.
constexpr int maxDigits = 18;
// takeNumber() already holds written widths to four digits, so only a pattern, whose width is
// counted from its characters, has to be tested against this.
constexpr int maxWidth = 9999;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Strips blanks and tabs only; the result is a view into the caller's text and lives no longer
// than that text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// Byte length of the UTF-8 character starting at s[0]; a malformed byte counts as one.
std::size_t charLength(std::string_view s) {
    std::size_t pos = 0;
    // decodeUtf8 moves pos past the character it read, so pos is the length. Counting a malformed
    // byte as one keeps the loops that step by this length moving forward.
    return text::decodeUtf8(s, pos) ? pos : 1;
}

// The pieces are views into s, which must outlive them. Joined in order they give s back exactly,
// malformed bytes included.
std::vector<std::string_view> splitChars(std::string_view s) {
    std::vector<std::string_view> chars;
    while (!s.empty()) {
        const std::size_t n = charLength(s);
        chars.push_back(s.substr(0, n));
        s.remove_prefix(n);
    }
    return chars;
}

// Reads an unsigned decimal number at the front of s; empty when there is none or it is
// longer than four digits (no width or places this program uses comes near).
std::optional<int> takeNumber(std::string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && isDigit(s[n])) {
        ++n;
    }
    // On refusal s is left as it was; on success only the digits are taken off, so "6.2b" gives 6
    // and leaves ".2b". The cap also keeps the int below from overflowing.
    if (n == 0 || n > 4) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        value = value * 10 + (s[i] - '0');
    }
    s.remove_prefix(n);
    return value;
}

std::string hashes(int width) {
    return std::string(static_cast<std::size_t>(width), '#');
}

// Right aligned in `width` positions: the integer digits (at least one, in groups of three
// when `grouped`), the point and `places` decimals. Too wide with separators, the value is
// shown without them; wider than the positions still, whole rather than cut. Written from
// the right into a buffer: a report formats every number of every page this way.
std::string layOutNumber(std::int64_t units, int places, bool grouped, int width) {
    const bool negative = units < 0;
    // Negated as unsigned, because the lowest int64 has no positive counterpart and negating it as
    // signed would overflow.
    std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    char buffer[64]; // 20 digits, 6 separators, the point, the sign; the places are at most 18
    char* const end = buffer + sizeof buffer;
    char* p = end;
    // Decimals come out first, lowest digit first, always exactly `places` of them: 1250 units
    // with 2 places write "50" here and leave 12 for the integer part.
    for (int i = 0; i < places; ++i) {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (places > 0) {
        *--p = '.';
    }
    int digits = 0;
    // The body runs once even when nothing is left, which gives the zero before the point: 5 units
    // with 2 places become "0.05".
    do {
        if (grouped && digits > 0 && digits % 3 == 0) {
            *--p = ',';
        }
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (negative) {
        *--p = '-';
    }
    const auto size = static_cast<std::size_t>(end - p);
    const auto positions = static_cast<std::size_t>(width);
    // With three digits or fewer no separator was written, so a second pass would change nothing.
    // The call passes false for `grouped`, so it nests once at most. 1234567 in 8 positions is
    // first "1,234,567", 9 characters, and then " 1234567".
    if (grouped && digits > 3 && size > positions) {
        return layOutNumber(units, places, false, width);
    }
    std::string out;
    out.reserve(std::max(size, positions));
    if (size < positions) {
        out.append(positions - size, ' ');
    }
    out.append(p, size);
    return out;
}

// Keeps only the last two digits of n, which must not be negative; the year is therefore written
// as two halves, 2024 as 20 and 24.
void appendTwoDigits(std::string& out, int n) {
    out.push_back(static_cast<char>('0' + n / 10 % 10));
    out.push_back(static_cast<char>('0' + n % 10));
}

// Built by appending: g++ 12 gives false -Wrestrict warnings on chains of string '+'.
std::string dateText(int day, int month, int year, char separator) {
    std::string out;
    out.reserve(10);
    appendTwoDigits(out, day);
    out.push_back(separator);
    appendTwoDigits(out, month);
    out.push_back(separator);
    appendTwoDigits(out, year / 100);
    appendTwoDigits(out, year % 100);
    return out;
}

std::string dateText(const dates::YearMonthDay& ymd, char separator) {
    return dateText(ymd.day, ymd.month, ymd.year, separator);
}

// The null date is not considered here; formatDate() deals with it before asking.
bool isDateInRange(const dates::Date& d) {
    return d.dayNumber() >= dates::Date::firstDay && d.dayNumber() <= dates::Date::lastDay;
}

ParseResult refuse(std::string error) {
    return {std::nullopt, std::move(error)};
}

// Built in place: moving a whole Value in gives g++ 12 false -Wmaybe-uninitialized warnings.
template <typename T> ParseResult accept(T value) {
    ParseResult result;
    result.value.emplace(std::in_place_type<T>, std::move(value));
    return result;
}

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    out.append(s);
    out.push_back('"');
    return out;
}

} // namespace

// Eats the code from the front, and each branch refuses whatever is left over, so "@s20x" is no
// picture. The members are filled along the way, but p reaches the caller only when the whole code
// was understood.
std::optional<Picture> Picture::compile(std::string_view code) {
    Picture p;
    p.m_code = std::string(code);
    std::string_view rest = code;
    // A missing '@' is allowed only before 'p', and that letter stays in `rest` so that both
    // spellings reach the same switch branch.
    if (!rest.empty() && rest.front() == '@') {
        rest.remove_prefix(1);
    } else if (rest.empty() || (rest.front() != 'p' && rest.front() != 'P')) {
        // Only the page counter is written without '@' in the report layouts.
        return std::nullopt;
    }
    if (rest.empty()) {
        return std::nullopt;
    }
    const char letter = rest.front();
    rest.remove_prefix(1);

    switch (letter) {
    case 's':
    case 'S': {
        const auto width = takeNumber(rest);
        if (!width || *width < 1 || !rest.empty()) {
            return std::nullopt;
        }
        p.m_kind = Kind::String;
        p.m_width = *width;
        return p;
    }
    case 'n':
    case 'N': {
        p.m_kind = Kind::Number;
        p.m_grouped = true;
        bool sawMinus = false;
        bool sawUnderscore = false;
        // The two flags may come in either order but once each: "@n-_7" and "@n_-7" mean the same,
        // "@n--7" is refused.
        while (!rest.empty() && (rest.front() == '-' || rest.front() == '_')) {
            bool& seen = rest.front() == '-' ? sawMinus : sawUnderscore;
            if (seen) {
                return std::nullopt;
            }
            seen = true;
            rest.remove_prefix(1);
        }
        // Only parseNumber() looks at m_signed. Showing a negative number writes its minus whether
        // or not the field takes one as input.
        p.m_signed = sawMinus;
        p.m_grouped = !sawUnderscore;
        const auto width = takeNumber(rest);
        if (!width || *width < 1) {
            return std::nullopt;
        }
        p.m_width = *width;
        if (!rest.empty() && rest.front() == '.') {
            rest.remove_prefix(1);
            const auto places = takeNumber(rest);
            // A point must be followed by digits, so "@n6." is refused and not read as zero
            // places.
            if (!places) {
                return std::nullopt;
            }
            p.m_places = *places;
        }
        if (!rest.empty() && (rest.front() == 'b' || rest.front() == 'B')) {
            p.m_blankZero = true;
            rest.remove_prefix(1);
        }
        if (!rest.empty() || p.m_places > numbers::Decimal::maxScale) {
            return std::nullopt;
        }
        // At least one integer position beside the point and the decimals.
        if (p.m_places > 0 && p.m_width < p.m_places + 2) {
            return std::nullopt;
        }
        // Integer digits and decimals together must fit the units. "@n19.2" has 19 - 3 = 16
        // integer positions and 16 + 2 = 18 digits, which passes; "@n20.2" needs 19 and is
        // refused. parseNumber() relies on this when it multiplies without checking.
        if (p.integerCapacity(false) + p.m_places > maxDigits) {
            return std::nullopt;
        }
        return p;
    }
    case 'd':
    case 'D': {
        // The digit 6 and one of three separators are the whole choice; the separator is kept for
        // output only, as parseDate() accepts any of the three.
        if (rest.size() != 2 || rest[0] != '6' || (rest[1] != '.' && rest[1] != '/' && rest[1] != '-')) {
            return std::nullopt;
        }
        p.m_kind = Kind::Date;
        p.m_width = 10;
        p.m_separator = rest[1];
        return p;
    }
    case 'p':
    case 'P': {
        // Only the last 'p' closes the pattern, so a 'p' inside it is an ordinary literal. "@p"
        // alone is refused here, "@pp" further down for having no digit position.
        if (rest.empty() || (rest.back() != 'p' && rest.back() != 'P')) {
            return std::nullopt;
        }
        rest.remove_suffix(1);
        int digits = 0;
        // Scanning bytes is enough: in UTF-8 the bytes of a multi-byte character are all 0x80 or
        // above and cannot be mistaken for '<' or '#'.
        for (char c : rest) {
            digits += (c == '<' || c == '#') ? 1 : 0;
        }
        // Counted in characters: "Стр <<<#" is 8 wide though it takes 11 bytes.
        const auto width = text::utf8Length(rest);
        if (digits == 0 || digits > maxDigits || width > static_cast<std::size_t>(maxWidth)) {
            return std::nullopt;
        }
        p.m_kind = Kind::Pattern;
        p.m_pattern = std::string(rest);
        p.m_width = static_cast<int>(width);
        return p;
    }
    default:
        return std::nullopt;
    }
}

// For a pattern this is the number of '<' and '#', and `negative` plays no part. For a number the
// point, the decimals and a minus take their positions from the width: "@n-6.2" has room for 3
// integer digits, or 2 when the value is negative.
int Picture::integerCapacity(bool negative) const {
    if (m_kind == Kind::Pattern) {
        int digits = 0;
        for (char c : m_pattern) {
            digits += (c == '<' || c == '#') ? 1 : 0;
        }
        return digits;
    }
    const int positions = m_width - (m_places > 0 ? m_places + 1 : 0) - (negative ? 1 : 0);
    // Group separators are dropped when the digits need their places, so every position can
    // hold a digit: "@n4" shows client 1000 as "1000", not as "####".
    int digits = positions > 0 ? positions : 0;
    return digits;
}

// Conversions between kinds end after a step or two. A number in a date picture goes to
// formatDate(), which finishes it; a date in a number or pattern picture goes to formatNumber(),
// which does not send it back.
std::string Picture::format(const Value& value) const {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return formatText(*text);
    }
    if (const auto* number = std::get_if<numbers::Decimal>(&value)) {
        return formatNumber(*number);
    }
    return formatDate(std::get<dates::Date>(value));
}

std::string Picture::formatText(std::string_view text) const {
    if (m_kind != Kind::String) {
        // Text given to another picture is shown as what it reads as.
        const ParseResult read = parse(text);
        // Pictures other than strings parse into a number or a date, never into text, so this call
        // to format() cannot come back here. Text that does not parse shows as '#'.
        return read.value ? format(*read.value) : hashes(m_width);
    }
    return std::string(text.substr(0, cutAt(text)));
}

void Picture::cutToWidth(std::string& text) const {
    // cutAt() never exceeds the present size, so the resize only shortens, and it cuts between
    // characters, never inside one.
    text.resize(cutAt(text));
}

// Bytes of the first width() characters.
std::size_t Picture::cutAt(std::string_view text) const {
    // Spares short texts the decoding below. A longer byte count proves nothing yet: 20 Cyrillic
    // letters are 40 bytes and still fit "@s20", so they are counted one by one.
    if (text.size() <= static_cast<std::size_t>(m_width)) {
        return text.size(); // no more characters than bytes
    }
    std::size_t end = 0;
    for (int shown = 0; shown < m_width && end < text.size(); ++shown) {
        end += charLength(text.substr(end));
    }
    return std::min(end, text.size());
}

std::string Picture::overflowSign() const {
    return hashes(m_width);
}

std::string Picture::formatNumber(const numbers::Decimal& value) const {
    switch (m_kind) {
    case Kind::String:
        return formatText(value.toString());
    case Kind::Date: {
        const auto day = value.unitsAt(0);
        // Tested while still 64 bits wide, before the cast to int32 could change the number. The
        // day just below firstDay is let through as well, and formatDate() decides whether it
        // shows as blank or as '#'.
        if (day < dates::Date::firstDay - 1 || day > dates::Date::lastDay) {
            return hashes(m_width);
        }
        return formatDate(dates::Date::fromDayNumber(static_cast<std::int32_t>(day)));
    }
    case Kind::Pattern:
        return formatPattern(value);
    case Kind::Number:
        break;
    }
    // Checked before rescaling so that a huge value cannot overflow the units.
    if (value.integerDigits() > maxDigits - m_places) {
        return hashes(m_width);
    }
    const std::int64_t units = value.unitsAt(m_places);
    // Tested after rescaling, so a value that is not zero but comes to 0 units at this picture's
    // scale is blank as well.
    if (units == 0 && m_blankZero) {
        return std::string(static_cast<std::size_t>(m_width), ' ');
    }
    return layOutNumber(units, m_places, m_grouped, m_width);
}

std::string Picture::formatPattern(const numbers::Decimal& value) const {
    // The -1 stands for a value with too many integer digits and sends it to the same '#' result
    // as a negative one, since a pattern has no place for a sign.
    const std::int64_t units = value.integerDigits() > maxDigits ? -1 : value.unitsAt(0);
    std::string digits = std::to_string(units);
    const auto positions = static_cast<std::size_t>(integerCapacity(false));
    if (units < 0 || digits.size() > positions) {
        return hashes(m_width);
    }
    // Zeros in front bring the digits to exactly one for each '<' or '#', which is what lets the
    // loop index `digits` without a check.
    digits.insert(0, positions - digits.size(), '0');
    std::string out;
    out.reserve(m_pattern.size());
    std::size_t next = 0;
    bool leading = true;
    // In "<<<#" the number 12 becomes "0012" and shows as "  12", while 0 shows as "   0". A '#'
    // ends the leading run even on a zero, so a '<' after it shows its zeros.
    for (std::string_view c : splitChars(m_pattern)) {
        if (c == "<" || c == "#") {
            const char digit = digits[next++];
            if (digit != '0' || c == "#") {
                leading = false;
            }
            out.push_back(leading ? ' ' : digit);
        } else {
            out += c;
        }
    }
    return out;
}

std::string Picture::formatDate(const dates::Date& value) const {
    switch (m_kind) {
    case Kind::String:
        // A missing date is empty text here, not blanks, because string pictures do not pad.
        return value.isNull() ? std::string() : formatText(dateText(value.ymd(), '.'));
    case Kind::Number:
    case Kind::Pattern:
        return formatNumber(numbers::Decimal(value.dayNumber()));
    case Kind::Date:
        break;
    }
    // Asked before the range, so that no date shows as blanks and not as '#'.
    if (value.isNull()) {
        return std::string(static_cast<std::size_t>(m_width), ' ');
    }
    if (!isDateInRange(value)) {
        return hashes(m_width);
    }
    return dateText(value.ymd(), m_separator);
}

ParseResult Picture::parse(std::string_view text) const {
    switch (m_kind) {
    case Kind::String:
        return parseText(text);
    case Kind::Number:
        return parseNumber(text);
    case Kind::Date:
        return parseDate(text);
    case Kind::Pattern:
        return parsePattern(text);
    }
    // Reached only if m_kind held something other than the four kinds; it gives every path a
    // result.
    return refuse(fund::text::Tr::tr("Unknown picture"));
}

// Splits the text at the point, checks each half, drops zeros that carry no value, and only then
// measures against the picture. The order decides which message the user sees: not a number first,
// then the sign, the integer digits and the decimals.
ParseResult Picture::parseNumber(std::string_view text) const {
    const std::string_view typed = trim(text);
    if (typed.empty()) {
        return accept(numbers::Decimal::fromUnits(0, m_places));
    }
    const std::string notNumber = text::Tr::arg(fund::text::Tr::tr("%1 is not a number"), {quoted(typed)});
    std::string_view rest = typed;
    const bool negative = rest.front() == '-';
    if (negative) {
        rest.remove_prefix(1);
    }
    // A second point ends up in `fraction` and is refused there as a non-digit. One empty side is
    // accepted, so "5." and ".5" are numbers, while "." and "-" are not.
    const std::size_t point = rest.find('.');
    const std::string_view integerPart = rest.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
    if (integerPart.empty() && fraction.empty()) {
        return refuse(notNumber);
    }
    for (char c : fraction) {
        if (!isDigit(c)) {
            return refuse(notNumber);
        }
    }
    // Separators are either absent or exactly where format() puts them.
    std::string integer;
    const bool hasSeparators = integerPart.find(',') != std::string_view::npos;
    for (std::size_t i = 0; i < integerPart.size(); ++i) {
        const char c = integerPart[i];
        if (isDigit(c)) {
            integer.push_back(c);
            continue;
        }
        // A comma must have a multiple of four characters from itself to the end: in "1,234,567"
        // these are 8 and 4. i > 0 refuses a leading comma, so `integer` holds at least one digit
        // when separators are present.
        const bool groupBoundary = i > 0 && (integerPart.size() - i) % 4 == 0;
        if (c != ',' || !m_grouped || !groupBoundary) {
            return refuse(notNumber);
        }
    }
    // Catches separators left out, which the position test cannot see. "1234,567" has its comma in
    // a proper place, but 7 digits need 2 commas, 9 characters in all, and there are only 8.
    if (hasSeparators && integer.size() + (integer.size() - 1) / 3 != integerPart.size()) {
        return refuse(notNumber);
    }

    // Zeros in front and at the end of the decimals do not count against the field: "007" fits one
    // position and "1.50" fits one decimal.
    const std::size_t firstSignificant = integer.find_first_not_of('0');
    const std::string_view significant = firstSignificant == std::string::npos
                                             ? std::string_view()
                                             : std::string_view(integer).substr(firstSignificant);
    const std::size_t lastDecimal = fraction.find_last_not_of('0');
    const std::string_view decimals =
        lastDecimal == std::string_view::npos ? std::string_view() : fraction.substr(0, lastDecimal + 1);
    const bool isZero = significant.empty() && decimals.empty();

    // "-0" and "-0.00" pass even without a sign in the picture, because their value is zero.
    if (negative && !m_signed && !isZero) {
        return refuse(
            text::Tr::arg(fund::text::Tr::tr("Value %1 is negative; the field takes no sign"), {typed}));
    }
    // The minus uses up a position, so "@n-4" takes 9999 but not -1000.
    const int capacity = integerCapacity(negative);
    if (significant.size() > static_cast<std::size_t>(capacity)) {
        // One digit and several have sentences of their own, so each can be translated whole.
        const char* pattern =
            m_places > 0
                ? (capacity == 1
                       ? FUND_TRANSLATE_NOOP(
                             "Fund", "Value %1 does not fit the field (at most 1 digit before the point)")
                       : FUND_TRANSLATE_NOOP(
                             "Fund", "Value %1 does not fit the field (at most %2 digits before the point)"))
                : (capacity == 1
                       ? FUND_TRANSLATE_NOOP("Fund", "Value %1 does not fit the field (at most 1 digit)")
                       : FUND_TRANSLATE_NOOP("Fund", "Value %1 does not fit the field (at most %2 digits)"));
        return refuse(text::Tr::arg(fund::text::Tr::tr(pattern), {typed, std::to_string(capacity)}));
    }
    if (decimals.size() > static_cast<std::size_t>(m_places)) {
        if (m_places == 0) {
            return refuse(text::Tr::arg(
                fund::text::Tr::tr("Value %1 does not fit the field (whole numbers only)"), {typed}));
        }
        return refuse(text::Tr::arg(fund::text::Tr::tr("Value %1 has too many decimals (at most %2)"),
                                    {typed, std::to_string(m_places)}));
    }
    std::int64_t units = 0;
    for (char c : significant) {
        units = units * 10 + (c - '0');
    }
    // Missing decimals are filled with zeros to reach the picture's scale: "12.5" with 2 places
    // goes from 12 to 125 to 1250 units. At most 18 digits get here, so the sum stays within
    // int64.
    for (int i = 0; i < m_places; ++i) {
        const auto index = static_cast<std::size_t>(i);
        units = units * 10 + (index < decimals.size() ? decimals[index] - '0' : 0);
    }
    return accept(numbers::Decimal::fromUnits(negative ? -units : units, m_places));
}

// Works in three steps: cut the text into day, month and year, check the length and digits of
// each, then let the calendar decide. Blank text is accepted as the null date.
ParseResult Picture::parseDate(std::string_view text) const {
    const std::string_view typed = trim(text);
    if (typed.empty()) {
        return accept(dates::Date{});
    }
    const std::string notDate =
        text::Tr::arg(fund::text::Tr::tr("%1 is not a date (type dd.mm.yyyy)"), {quoted(typed)});
    // Splits "d.m.yyyy" into its three runs of digits, or "ddmmyyyy" into 2, 2 and 4.
    std::string_view parts[3];
    // The digit test matters as much as the length, since "1.2.2024" is 8 characters long too and
    // must be split at its points.
    if (typed.size() == 8 && typed.find_first_not_of("0123456789") == std::string_view::npos) {
        parts[0] = typed.substr(0, 2);
        parts[1] = typed.substr(2, 2);
        parts[2] = typed.substr(4, 4);
    } else {
        const std::size_t first = typed.find_first_of("./-");
        if (first == std::string_view::npos) {
            return refuse(notDate);
        }
        const char separator = typed[first];
        // Looks for the same separator again, so "1.2/2024" is refused. A third one, as in
        // "1.2.3.2024", lands in the year part and fails the digit check.
        const std::size_t second = typed.find(separator, first + 1);
        if (second == std::string_view::npos) {
            return refuse(notDate);
        }
        parts[0] = typed.substr(0, first);
        parts[1] = typed.substr(first + 1, second - first - 1);
        parts[2] = typed.substr(second + 1);
    }
    const std::size_t longest[3] = {2, 2, 4};
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const std::string_view part = parts[i];
        const bool digitsOnly = part.find_first_not_of("0123456789") == std::string_view::npos;
        // A year always has four digits, so that 24 is never guessed into a century.
        const bool sized = i == 2 ? part.size() == 4 : !part.empty() && part.size() <= longest[i];
        if (!digitsOnly || !sized) {
            return refuse(notDate);
        }
        for (char c : part) {
            numbers[i] = numbers[i] * 10 + (c - '0');
        }
    }
    const int day = numbers[0];
    const int month = numbers[1];
    const int year = numbers[2];
    if (const auto date = dates::Date::fromYmd(year, month, day)) {
        return accept(*date);
    }
    const std::string shown = dateText(day, month, year, '.');
    // fromYmd has refused by now; this finds out which message applies. 01.01.1700 is a real day
    // outside the range, 31.02.2024 is no day at all. The month is tested first so that
    // daysInMonth only gets 1 to 12.
    if (month >= 1 && month <= 12 && day >= 1 && day <= dates::daysInMonth(year, month)) {
        return refuse(text::Tr::arg(
            fund::text::Tr::tr("Date %1 is outside the calendar (29.12.1800 to 31.12.9999)"), {shown}));
    }
    return refuse(text::Tr::arg(fund::text::Tr::tr("Date %1 does not exist"), {shown}));
}

ParseResult Picture::parseText(std::string_view text) const {
    std::string_view value = text;
    // Only blanks at the end are dropped; leading ones belong to the text and count towards its
    // length.
    while (!value.empty() && value.back() == ' ') {
        value.remove_suffix(1);
    }
    for (std::string_view c : splitChars(value)) {
        if (text::toCp1251(c)) {
            continue;
        }
        // A valid one-byte character is below 0x80, so a single byte above that is one
        // charLength() could not decode. It gets a message of its own because it cannot be shown
        // as a character.
        if (c.size() == 1 && static_cast<unsigned char>(c[0]) >= 0x80) {
            return refuse(fund::text::Tr::tr("Text is not valid UTF-8"));
        }
        return refuse(text::Tr::arg(
            fund::text::Tr::tr("The character '%1' cannot be stored (it is not in Windows-1251)"), {c}));
    }
    if (text::utf8Length(value) > static_cast<std::size_t>(m_width)) {
        return refuse(text::Tr::arg(fund::text::Tr::tr("Text is longer than %1 characters"),
                                    {std::to_string(m_width)}));
    }
    return accept(std::string(value));
}

// Tries the text against the pattern character by character and falls back to plain digits. Either
// way the digits end up in one string that is measured and converted once.
ParseResult Picture::parsePattern(std::string_view text) const {
    const auto digitCount = static_cast<std::size_t>(integerCapacity(false));
    std::string digits;
    // The display form: literals where the pattern has them, digits (or leading blanks) elsewhere.
    const auto pattern = splitChars(m_pattern);
    const auto typed = splitChars(text);
    bool matches = typed.size() == pattern.size();
    for (std::size_t i = 0; matches && i < pattern.size(); ++i) {
        const std::string_view p = pattern[i];
        const std::string_view c = typed[i];
        if (p != "<" && p != "#") {
            matches = c == p;
        } else if (c.size() == 1 && isDigit(c[0])) {
            digits.push_back(c[0]);
        } else {
            // A blank may stand for '<' only before the first digit, as formatPattern() writes it:
            // "  12" matches "<<<#", "1 2 " does not. Blanks alone match a pattern of nothing but
            // '<' and give 0.
            matches = c == " " && p == "<" && digits.empty();
        }
    }
    if (!matches) {
        // Or just the number, as a user types it.
        const std::string_view plain = trim(text);
        if (plain.empty() || plain.find_first_not_of("0123456789") != std::string_view::npos) {
            return refuse(quoted(trim(text)) + " does not match the picture " + m_pattern);
        }
        // Replaces whatever the failed match had collected; adding to it would mix both readings.
        digits = std::string(plain);
    }
    const std::size_t first = digits.find_first_not_of('0');
    const std::string_view significant =
        first == std::string::npos ? std::string_view() : std::string_view(digits).substr(first);
    // Only the plain form can fail here, as the display form has no more digits than positions.
    // compile() allows 18 positions at most, so passing this test also keeps the conversion within
    // int64.
    if (significant.size() > digitCount) {
        return refuse("Value " + std::string(significant) + " does not fit the field (at most " +
                      std::to_string(digitCount) + " digits)");
    }
    std::int64_t units = 0;
    for (char c : significant) {
        units = units * 10 + (c - '0');
    }
    return accept(numbers::Decimal(units));
}

} // namespace fund::picture
