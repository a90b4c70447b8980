#pragma once

// The translated text for Qt code: fund::i18n::Tr::tr("Close") is the Russian "Закрыть" on a
// Russian desktop and "Close" otherwise. Same context as text::Tr, so one .ts holds both.

#include "platform/text/Tr.h"

#include <QString>

namespace fund::i18n {

class Tr {
    FUND_TR_CONTEXT(Fund)

public:
    static QString tr(const char* source);
};

} // namespace fund::i18n
