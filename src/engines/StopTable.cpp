/*
 * Spreads 100 key values between the lowest and the highest key and finds which of them a given
 * key has reached, which places a scroll thumb without counting records. A generator is built
 * first and then asked 100 times; it counts its calls, so a new run needs a new build. Numbers are
 * interpolated as doubles, texts as four-digit numbers in a base set by the alphabet. StopTable
 * holds numbers or texts, with the other vector emptied, and a lookup scans for the first stop not
 * below the key.
 */
#include "engines/StopTable.h"

#include "platform/text/Cp1251.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cmath>

namespace fund::engines {
namespace {

constexpr int FragmentLength = 4;

// The Unicode code point of one Windows-1251 byte.
char32_t codePoint(char c) {
    const std::string utf8 = text::fromCp1251(std::string_view(&c, 1));
    std::size_t pos = 0;
    return text::decodeUtf8(utf8, pos).value_or(0); // every byte of the code page is a character
}

bool isUpperLetter(char c) {
    // Windows-1251 scatters its extra Cyrillic letters among other signs, while in Unicode 0x0400
    // to 0x042F and 0x0490 cover the capitals, so the test runs on the code point.
    const char32_t u = codePoint(c);
    return (u >= U'A' && u <= U'Z') || (u >= 0x0400 && u <= 0x042F) || u == 0x0490;
}

bool isLetter(char c) {
    const char32_t u = codePoint(c);
    return isUpperLetter(c) || (u >= U'a' && u <= U'z') || (u >= 0x0430 && u <= 0x045F) || u == 0x0491 ||
           u == 0x00B5;
}

bool isStopPunctuation(char c) {
    // in the order the stop alphabet lists them; 0xA3 is a code, not a character
    static constexpr std::string_view punctuation = "`!\"\xA3$%^&*()'-=_+][#;~@:/.,?\\| ";
    return punctuation.find(c) != std::string_view::npos;
}

} // namespace

void NumberStops::BuildNumberStops(double high, double low) {
    m_high = high;
    m_low = low;
    // 100 stops have 99 gaps between them: low 0 and high 198 give a step of 2.
    m_step = (high - low) / 99;
    m_calls = 0;
}

double NumberStops::NextNumberStop() {
    const int n = m_calls++;
    if (n == 0) {
        return m_low;
    }
    // The last stop is the given high itself, so rounding in the step cannot leave it a little
    // short of the top key or past it.
    if (n == 99) {
        return m_high;
    }
    return m_low + m_step * n;
}

char TextStops::upper(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') {
        return static_cast<char>(u - 0x20);
    }
    // From 0xE0 up the small letters lie 0x20 above their capitals. The other Cyrillic letters
    // share no single offset and are mapped one by one.
    if (u >= 0xE0) {
        return static_cast<char>(u - 0x20);
    }
    switch (u) {
    case 0xB8:
        return '\xA8'; // ё
    case 0xB3:
        return '\xB2'; // і
    case 0xBF:
        return '\xAF'; // ї
    case 0xBA:
        return '\xAA'; // є
    case 0xA2:
        return '\xA1'; // ў
    case 0xBC:
        return '\xA3'; // ј
    case 0xB4:
        return '\xA5'; // ґ
    case 0xBE:
        return '\xBD'; // ѕ
    case 0x90:
        return '\x80'; // ђ
    case 0x83:
        return '\x81'; // ѓ
    case 0x9A:
        return '\x8A'; // љ
    case 0x9C:
        return '\x8C'; // њ
    case 0x9D:
        return '\x8D'; // ќ
    case 0x9E:
        return '\x8E'; // ћ
    case 0x9F:
        return '\x8F'; // џ
    default:
        return c;
    }
}

std::string TextStops::alphabetFor(int flags) {
    std::string alphabet;
    for (int code = 1; code <= 255; ++code) {
        const char c = static_cast<char>(code);
        const bool digit = code >= '0' && code <= '9';
        // Small letters need both Letters and LowerCase; Letters alone lets in just the capitals.
        if ((digit && (flags & StopFlags::Digits)) ||
            (isStopPunctuation(c) && (flags & StopFlags::Punctuation)) ||
            (isLetter(c) && (flags & StopFlags::Letters) &&
             (isUpperLetter(c) || (flags & StopFlags::LowerCase)))) {
            alphabet += c;
        }
    }
    return alphabet;
}

void TextStops::BuildTextStops(std::string_view high, std::string_view low, int width, int flags,
                               int listKind) {
    // Any list kind but 0 overrides the caller's flags with Letters alone.
    if (listKind != 0) {
        flags = 1;
    }
    m_alphabet = alphabetFor(flags);
    const auto w = static_cast<std::size_t>(std::max(width, 0));

    std::string lowText(text::trimRight(low.substr(0, std::min(low.size(), w))));
    std::string highText(text::trimRight(high.substr(0, std::min(high.size(), w))));
    // A short high key is filled up with the last character of the alphabet, so that it stands
    // above the keys that begin with it. With capitals only and width 5, АБ becomes АБЯЯЯ.
    if (highText.size() < w && !m_alphabet.empty()) {
        highText.append(w - highText.size(), m_alphabet.back());
    }

    // Characters shared by both keys say nothing about the spread, so interpolation starts after
    // them. Low АБВ and high АГ at width 3: high is filled to АГЯ, the prefix is А, and the
    // fragments are БВ and ГЯ.
    std::size_t common = 0;
    while (common < lowText.size() && common < highText.size() && lowText[common] == highText[common]) {
        ++common;
    }
    m_prefix = lowText.substr(0, common);
    m_lowFragment = lowText.substr(common, FragmentLength);
    m_highFragment = highText.substr(common, FragmentLength);
    // An alphabet without small letters would give them the digit 0 in valueOf, so the fragments
    // are raised to capitals first. The prefix keeps its case, as it is never turned into a
    // number.
    if ((flags & StopFlags::Letters) && !(flags & StopFlags::LowerCase)) {
        std::transform(m_lowFragment.begin(), m_lowFragment.end(), m_lowFragment.begin(), upper);
        std::transform(m_highFragment.begin(), m_highFragment.end(), m_highFragment.begin(), upper);
    }
    m_lowValue = valueOf(m_lowFragment);
    m_highValue = valueOf(m_highFragment);
    // Whole division drops the remainder. With 1000 between the values the step is 10, so stop 99
    // lies 980 above low, and the last call returns the high fragment instead of a computed one.
    m_step = (m_highValue - m_lowValue) / 99;
    m_calls = 0;
}

std::int64_t TextStops::valueOf(std::string_view fragment) const {
    // The base is one more than the alphabet because digit 0 is kept for a blank, a missing place
    // or a character outside the alphabet. With the alphabet ABC the base is 4, and B counts as 2
    // * 64 = 128, since all four places are weighed even in a short fragment.
    const auto base = static_cast<std::int64_t>(m_alphabet.size()) + 1;
    std::int64_t value = 0;
    for (std::size_t place = 0; place < FragmentLength; ++place) {
        std::int64_t digit = 0;
        if (place < fragment.size() && fragment[place] != ' ') {
            const std::size_t at = m_alphabet.find(fragment[place]);
            digit = at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1;
        }
        value = value * base + digit;
    }
    return value;
}

std::string TextStops::fragmentOf(std::int64_t value) const {
    const auto base = static_cast<std::int64_t>(m_alphabet.size()) + 1;
    std::int64_t weight = base * base * base;
    std::string fragment;
    for (int place = 0; place < FragmentLength; ++place) {
        const std::int64_t digit = (value / weight) % base;
        if (digit > 0) {
            fragment += m_alphabet[static_cast<std::size_t>(digit - 1)];
        }
        weight /= base;
    }
    return fragment;
}

std::string TextStops::NextTextStop() {
    const int n = m_calls++;
    if (n == 0) {
        return m_prefix + m_lowFragment;
    }
    if (n == 99) {
        return m_prefix + m_highFragment;
    }
    return m_prefix + fragmentOf(m_lowValue + m_step * n);
}

void StopTable::buildNumbers(double high, double low, int places) {
    NumberStops stops;
    stops.BuildNumberStops(high, low);
    // With two places a stop of 12.5 is kept as 1250 units.
    const double scale = std::pow(10.0, places);
    m_kind = StopKind::Number;
    m_texts.clear();
    m_numbers.assign(Count, 0);
    for (auto& stop : m_numbers) {
        stop = std::llround(stops.NextNumberStop() * scale); // half away from zero, as a field stores it
    }
}

void StopTable::buildTexts(std::string_view high, std::string_view low, int width) {
    TextStops stops;
    stops.BuildTextStops(high, low, width, StopFlags::Letters, 0);
    const auto w = static_cast<std::size_t>(width);
    m_kind = StopKind::Text;
    m_numbers.clear();
    m_texts.assign(Count, std::string());
    for (auto& stop : m_texts) {
        stop = stops.NextTextStop();
        // This pads and can also cut: when fewer than four characters of the width follow the
        // prefix, an interpolated fragment may run past it.
        stop.resize(w, ' ');
    }
}

void StopTable::clear() {
    m_kind = StopKind::None;
    m_numbers.clear();
    m_texts.clear();
}

std::int64_t StopTable::numberStop(int number) const {
    // at() throws for a number outside 1..100, and for any number when the table holds texts or
    // nothing.
    return m_numbers.at(static_cast<std::size_t>(number - 1));
}

const std::string& StopTable::textStop(int number) const {
    return m_texts.at(static_cast<std::size_t>(number - 1));
}

int StopTable::thumbOfIndex(int index) {
    return index == 1 ? 0 : index;
}

int StopTable::thumbForNumber(std::int64_t units) const {
    for (int i = 0; i < static_cast<int>(m_numbers.size()); ++i) {
        // With stops 0, 2, 4 up to 198, a key of 5 first meets 6, the fourth stop, so the thumb is
        // 4; a key of 199 meets none and gives 101.
        if (m_numbers[static_cast<std::size_t>(i)] >= units) {
            return thumbOfIndex(i + 1);
        }
    }
    return Count + 1;
}

int StopTable::thumbForText(std::string_view cp1251) const {
    // both sides folded as the key compares them, so a lower-case prefix or Ё still orders
    const std::string key = text::fold(cp1251);
    // Bytes are compared unsigned, since where char is signed the Cyrillic letters would be
    // negative and sort before the Latin ones.
    const auto below = [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    };
    for (int i = 0; i < static_cast<int>(m_texts.size()); ++i) {
        const std::string stop = text::fold(m_texts[static_cast<std::size_t>(i)]);
        if (!std::lexicographical_compare(stop.begin(), stop.end(), key.begin(), key.end(), below)) {
            return thumbOfIndex(i + 1);
        }
    }
    return Count + 1;
}

} // namespace fund::engines
