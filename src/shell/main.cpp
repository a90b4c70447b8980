#include "platform/driver/SessionFiles.h"
#include "platform/i18n/Translations.h"
#include "platform/ui/QtMessageService.h"
#include "shell/Startup.h"
#include "shell/Windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    fund::driver::removeSessionFilesOnExit();
    QApplication app(argc, argv);
    fund::i18n::InstallTranslations();
    fund::ui::QtMessageService messages;
    fund::ui::setMessageService(&messages);
    fund::shell::StartupOptions options;
    options.registerWindows = fund::shell::RegisterWindows;
    const int code = fund::shell::RunProgram(app, options);
    fund::ui::setMessageService(nullptr);
    return code;
}
