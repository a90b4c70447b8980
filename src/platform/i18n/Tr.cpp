/*
 * Looks source texts up in Qt's installed translators, context "Fund".
 */
#include "platform/i18n/Tr.h"

#include <QCoreApplication>

namespace fund::i18n {

QString Tr::tr(const char* source) {
    return QCoreApplication::translate("Fund", source);
}

} // namespace fund::i18n
