#pragma once

// Translation of the program's English texts where no Qt is at hand (messages, driver
// errors, rules that refuse an entry). The texts stay English in the code; the Russian
// comes from translations/housingfund_ru.ts through the translator the program installs
// at start-up (platform/i18n). Without one, every text is shown as written.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// lupdate reads FUND_TR_CONTEXT as Q_DECLARE_TR_FUNCTIONS and FUND_TRANSLATE_NOOP as
// QT_TRANSLATE_NOOP (scripts/update-translations.sh), so texts marked with them land in
// the .ts under the context "Fund".
#define FUND_TR_CONTEXT(context)
#define FUND_TRANSLATE_NOOP(context, source) source

namespace fund::text {

class Tr {
    FUND_TR_CONTEXT(Fund)

public:
    using Translator = std::function<std::string(const char* source)>;

    // The translation of `source` (UTF-8), or `source` itself when there is none.
    static std::string tr(const char* source);
    // `pattern` with %1, %2 … replaced by the values, in one pass (a value holding "%2"
    // stays as it is).
    static std::string arg(std::string_view pattern, std::initializer_list<std::string_view> values);

    static void setTranslator(Translator translator); // an empty one shows texts as written
};

} // namespace fund::text
