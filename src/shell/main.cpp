#include "platform/driver/ServerAddress.h"
#include "platform/driver/SessionFiles.h"
#include "platform/i18n/Translations.h"
#include "platform/ui/QtMessageService.h"
#include "platform/ui/SettingsColumnWidths.h"
#include "shell/Startup.h"
#include "shell/Windows.h"

#include <QApplication>
#include <cstdio>
#include <optional>

namespace {

// --database URL [--schema NAME]: the data on that server instead of the working directory's
// files (or its fund.ini). False (the reason printed) when the arguments cannot be used.
bool chooseServer(const QStringList& arguments) {
    std::optional<fund::driver::ServerAddress> address;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--database") && hasValue) {
            address = address.value_or(fund::driver::ServerAddress{});
            address->url = arguments[++i].toStdString();
        } else if (argument == QLatin1String("--schema") && hasValue) {
            address = address.value_or(fund::driver::ServerAddress{});
            address->schema = arguments[++i].toStdString();
        }
        // other arguments are left alone, as they always were
    }
    if (!address) {
        return true;
    }
    if (const std::string problem = fund::driver::checkServerAddress(*address); !problem.empty()) {
        std::fprintf(stderr, "housingfund: %s\n", problem.c_str());
        return false;
    }
    fund::driver::setServerOverride(address);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    fund::driver::removeSessionFilesOnExit();
    QApplication app(argc, argv);
    if (!chooseServer(QApplication::arguments())) {
        return 2;
    }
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
    fund::ui::setColumnWidthStore(nullptr);
    fund::ui::setMessageService(nullptr);
    return code;
}
