/*
 * Installs the program's translations for a locale and looks texts up through the Qt-side tr, the
 * plain-string tr and Qt's own translate. Installed translations belong to the application object
 * that the tests share, so the fixture creates the application first and removes the translations
 * after each test. The placeholder test works on plain strings and needs neither.
 */
#include "platform/i18n/Translations.h"

#include "platform/i18n/Tr.h"
#include "platform/text/Tr.h"
#include "QtTestApp.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace fund;

namespace {

class TranslationsTest : public ::testing::Test {
protected:
    void SetUp() override { fund::testing::qtApp(); }
    void TearDown() override { i18n::RemoveTranslations(); }
};

} // namespace

TEST_F(TranslationsTest, RussianLocaleShowsTheRussianTextsOfTheProgramAndOfQt) {
    ASSERT_TRUE(i18n::InstallTranslations(QLocale(QLocale::Russian, QLocale::Russia)));
    EXPECT_EQ(i18n::Tr::tr("Close"), QStringLiteral("Закрыть"));
    EXPECT_EQ(text::Tr::tr("Print Error"), "Ошибка печати");
    // Qt's own dialogs and standard buttons come from Debian's Qt translation
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
}

TEST_F(TranslationsTest, EnglishLocaleKeepsTheTextsAsWritten) {
    // English needs no translation: a lookup that finds none returns the text it was given.
    EXPECT_FALSE(i18n::InstallTranslations(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_EQ(i18n::Tr::tr("Close"), QStringLiteral("Close"));
    EXPECT_EQ(text::Tr::tr("Print Error"), "Print Error");
}

TEST_F(TranslationsTest, RemovingTheTranslationRestoresTheEnglishTexts) {
    ASSERT_TRUE(i18n::InstallTranslations(QLocale(QLocale::Russian)));
    i18n::RemoveTranslations();
    EXPECT_EQ(text::Tr::tr("Print Error"), "Print Error");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST(TextArguments, ReplacesNumberedPlaceholdersInOnePass) {
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> values;
        const char* expected;
    };
    // The third row shows why one pass matters: replacing %1 and then %2 would turn the inserted
    // %2 into x as well and give "x holds x".
    const Case cases[] = {
        {"Error: (%1) accessing %2.", {"E", "BASE"}, "Error: (E) accessing BASE."},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1 holds %2", {"%2", "x"}, "%2 holds x"}, // a value is never read again
        {"100% of %3", {"a"}, "100% of %3"},        // no value: left as written
        {"ends with %", {}, "ends with %"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::Tr::arg(c.pattern, c.values), c.expected) << c.pattern;
    }
}
