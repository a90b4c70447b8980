#pragma once

// The scroll thumb of a list stands in for a record count: 100 key values spread from the
// lowest to the highest key of the file, built from just the first and the last record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fund::engines {

enum class StopKind { None, Number, Text };

// Evenly spaced numbers from low to high, one per call.
class NumberStops {
public:
    void BuildNumberStops(double high, double low);
    double NextNumberStop();

private:
    double m_low = 0;
    double m_high = 0;
    double m_step = 0;
    int m_calls = 0;
};

// Which characters may occur in a text key, for TextStops.
namespace StopFlags {
inline constexpr int Letters = 1;
inline constexpr int Punctuation = 2;
inline constexpr int Digits = 4;
inline constexpr int LowerCase = 8; // letters keep their case
} // namespace StopFlags

// Text keys read as numbers whose digits are the characters of an alphabet: the four
// characters after the common prefix of low and high are interpolated, one stop per call.
// Texts are Windows-1251.
class TextStops {
public:
    void BuildTextStops(std::string_view high, std::string_view low, int width, int flags, int listKind);
    // The common prefix followed by a fragment of at most four characters.
    std::string NextTextStop();

    const std::string& alphabet() const { return m_alphabet; }
    const std::string& prefix() const { return m_prefix; }
    std::int64_t lowValue() const { return m_lowValue; }
    std::int64_t highValue() const { return m_highValue; }
    std::int64_t step() const { return m_step; }

    // The alphabet of the flags (see StopFlags), in code order.
    static std::string alphabetFor(int flags);
    // Upper case of one Windows-1251 character, Cyrillic included (ё stays Ё).
    static char upper(char c);

private:
    std::int64_t valueOf(std::string_view fragment) const;
    std::string fragmentOf(std::int64_t value) const;

    std::string m_alphabet;
    std::string m_prefix;
    std::string m_lowFragment;
    std::string m_highFragment;
    std::int64_t m_lowValue = 0;
    std::int64_t m_highValue = 0;
    std::int64_t m_step = 0;
    int m_calls = 0;
};

// The 100 stops of one sort order, in the type of the key's first field: numbers as the
// field's units, texts blank-padded to the field's width.
class StopTable {
public:
    static constexpr int Count = 100;

    // `places`: decimals of the field, so that a stop is stored as the field would hold it.
    void buildNumbers(double high, double low, int places);
    void buildTexts(std::string_view high, std::string_view low, int width);
    void clear();

    StopKind kind() const { return m_kind; }
    bool empty() const { return m_kind == StopKind::None; }
    // Stop `number` (1..100).
    std::int64_t numberStop(int number) const;
    const std::string& textStop(int number) const;

    // The thumb for a key value: the index of the first stop not below it, where index 1
    // shows as 0, and 101 when every stop is below it. Texts compare upper-cased.
    int thumbForNumber(std::int64_t units) const;
    int thumbForText(std::string_view cp1251) const;

private:
    static int thumbOfIndex(int index);

    StopKind m_kind = StopKind::None;
    std::vector<std::int64_t> m_numbers;
    std::vector<std::string> m_texts;
};

} // namespace fund::engines
