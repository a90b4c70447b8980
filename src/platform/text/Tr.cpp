/*
 * Holds one translator for the whole process and fills numbered places in message patterns. The
 * slot is created on first use, and its mutex guards both the replacing and the copying of the
 * translator.
 */
#include "platform/text/Tr.h"

#include <mutex>

namespace fund::text {
namespace {

struct TranslatorSlot {
    std::mutex mutex;
    Tr::Translator translator;
};

TranslatorSlot& slot() {
    static TranslatorSlot s;
    return s;
}

} // namespace

std::string Tr::tr(const char* source) {
    Translator translator;
    {
        // The translator is copied under the lock and called after its release, so one that itself
        // calls tr or setTranslator does not deadlock.
        std::lock_guard lock(slot().mutex);
        translator = slot().translator;
    }
    return translator ? translator(source) : std::string(source);
}

std::string Tr::arg(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A single digit counts, so "%12" is value 1 followed by "2". A number without a value
        // stays as written: "%3" with two values remains "%3".
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < values.size()) {
                out += *(values.begin() + index);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void Tr::setTranslator(Translator translator) {
    std::lock_guard lock(slot().mutex);
    slot().translator = std::move(translator);
}

} // namespace fund::text
