#include "shell/Startup.h"
#include "shell/Windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    fund::shell::StartupOptions options;
    options.registerWindows = fund::shell::RegisterWindows;
    return fund::shell::RunProgram(app, options);
}
