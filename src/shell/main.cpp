/*
 * Prepares the process for RunProgram, putting the translations, the message service and the
 * column width store in place first, and returns its exit code.
 */
#include "platform/driver/SessionFiles.h"
#include "platform/i18n/Translations.h"
#include "platform/ui/QtMessageService.h"
#include "platform/ui/SettingsColumnWidths.h"
#include "shell/Startup.h"
#include "shell/Windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    fund::driver::removeSessionFilesOnExit();
    QApplication app(argc, argv);
    // the settings file: ~/.config/housingfund/housingfund.conf
    QApplication::setOrganizationName(QStringLiteral("housingfund"));
    QApplication::setApplicationName(QStringLiteral("housingfund"));
    fund::i18n::InstallTranslations();
    fund::ui::QtMessageService messages;
    fund::ui::setMessageService(&messages);
    fund::ui::SettingsColumnWidths widths; // the widths an operator drags come back at the next start
    fund::ui::setColumnWidthStore(&widths);
    fund::shell::StartupOptions options;
    options.registerWindows = fund::shell::RegisterWindows;
    const int code = fund::shell::RunProgram(app, options);
    // Both services live on main's stack and are registered by address, so the pointers are
    // cleared before the objects are destroyed.
    fund::ui::setColumnWidthStore(nullptr);
    fund::ui::setMessageService(nullptr);
    return code;
}
