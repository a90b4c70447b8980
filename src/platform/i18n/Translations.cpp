/*
 * Owns the two installed translators in a function-local static and connects text::Tr to them.
 * Installing begins with removing, so repeated calls replace the translators instead of stacking
 * them.
 */
#include "platform/i18n/Translations.h"

#include "platform/i18n/Tr.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace fund::i18n {
namespace {

struct Installed {
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
};

Installed& installed() {
    static Installed s;
    return s;
}

// On failure the translator is destroyed here and the slot stays null, which RemoveTranslations
// skips.
std::unique_ptr<QTranslator> load(const QLocale& locale, const QString& name, const QString& directory) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, name, QStringLiteral("_"), directory) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    return translator;
}

} // namespace

bool InstallTranslations(const QLocale& locale) {
    RemoveTranslations();
    // Qt searches the translator installed last first, so the program's texts take precedence over
    // Qt's own.
    installed().qt =
        load(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // built from translations/housingfund_ru.ts into the program's resources
    installed().program = load(locale, QStringLiteral("housingfund"), QStringLiteral(":/i18n"));
    text::Tr::setTranslator([](const char* source) { return Tr::tr(source).toStdString(); });
    return installed().program != nullptr;
}

void RemoveTranslations() {
    text::Tr::setTranslator({});
    for (auto* slot : {&installed().program, &installed().qt}) {
        if (*slot) {
            // Qt holds a plain pointer, so the translator is taken out before it is deleted.
            QCoreApplication::removeTranslator(slot->get());
            slot->reset();
        }
    }
}

} // namespace fund::i18n
