#pragma once

// Windows-1251 is the code page of every text field in the data files; the rest of
// the program speaks UTF-8. These routines are the only bridge between the two.

#include <optional>
#include <string>
#include <string_view>

namespace fund::text {

// UTF-8 to Windows-1251. Empty optional when the input is not valid UTF-8 or holds a
// character the code page cannot represent (such text is refused, never stored mangled).
std::optional<std::string> toCp1251(std::string_view utf8);
// The same into `out`, reusing its storage (a record read converts every text field);
// false, with `out` unspecified, where the optional form is empty.
bool toCp1251(std::string_view utf8, std::string& out);

// The same for text read back from a file edited elsewhere: characters outside the code
// page become '?' rather than failing the read. False when one had to.
bool toCp1251Lossy(std::string_view utf8, std::string& out);

// Windows-1251 to UTF-8; every byte has a meaning, so this cannot fail.
std::string fromCp1251(std::string_view cp1251);
// The same into `out`, reusing its storage (a long export converts every text cell).
void fromCp1251(std::string_view cp1251, std::string& out);

// True when every character of the UTF-8 text exists in Windows-1251.
bool isRepresentable(std::string_view utf8);

// Upper case of one Windows-1251 byte, Cyrillic included; Ё/ё fold to Е so that keys
// sort it with Е, as the alphabet does.
char foldChar(char cp1251);

// Folded copy of Windows-1251 text (see foldChar).
std::string fold(std::string_view cp1251);

// Folded copy of UTF-8 text: the form the driver stores beside a case-insensitive key
// component. Binary order of the result is alphabet order (Latin before Cyrillic).
std::string foldUtf8(std::string_view utf8);

// Compares Windows-1251 texts ignoring letter case and trailing blanks; <0, 0, >0.
int compareNoCase(std::string_view a, std::string_view b);

// Text without its trailing blanks.
std::string_view trimRight(std::string_view s);

// Number of characters (not bytes) in UTF-8 text; counts each malformed byte as one.
std::size_t utf8Length(std::string_view utf8);

} // namespace fund::text
