#pragma once

#include <QLocale>

namespace fund::i18n {

// Installs the program's translation and Qt's own (dialogs, standard buttons) for the
// locale's interface languages (LANGUAGE, then LC_MESSAGES/LANG), and routes text::Tr
// through them. LANGUAGE=en keeps the English texts on a Russian desktop. Returns whether
// the program's own translation was found for the locale.
bool InstallTranslations(const QLocale& locale = QLocale());

// Removes what InstallTranslations installed (tests switch languages within one process).
void RemoveTranslations();

} // namespace fund::i18n
