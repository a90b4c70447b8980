// Takes a picture of the frame with the "&Текущие данные" menu open, for the documents:
//   xvfb-run -s "-screen 0 1280x800x24" build/tests/shell/frame_screenshot docs/screenshots/frame-menu.png

#include "platform/i18n/Translations.h"
#include "shell/MainFrame.h"
#include "shell/Startup.h"
#include "shell/Windows.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <filesystem>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    fund::i18n::InstallTranslations(QLocale(QLocale::Russian, QLocale::Russia)); // the guide is Russian
    const QString target = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("frame-menu.png");
    const auto dir = std::filesystem::temp_directory_path() / "fund-frame-screenshot";
    std::filesystem::create_directories(dir);
    fund::shell::StartupOptions options;
    options.workingDirectory = dir;
    options.registerWindows = fund::shell::RegisterWindows;
    options.frameShown = [&target](fund::shell::MainFrame& frame) {
        frame.resize(1000, 650);
        frame.move(0, 0);
        // The later callbacks use this pointer without looking it up again, so the menu with this
        // object name must exist by the time the frame is shown.
        QMenu* menu = frame.findChild<QMenu*>(QStringLiteral("Menu-8"));
        // The timers fire in order of delay: the menu opens at 500 ms, its first item is
        // highlighted at 900 and the picture is taken at 1500, which leaves time to paint in
        // between.
        QTimer::singleShot(500, &frame,
                           [&frame, menu] { frame.menuBar()->setActiveAction(menu->menuAction()); });
        QTimer::singleShot(900, &frame, [menu] {
            if (!menu->actions().isEmpty()) {
                menu->setActiveAction(menu->actions().first());
            }
        });
        QTimer::singleShot(1500, &frame, [&frame, menu, target] {
            // An open menu is a top-level window of its own, so the screen is grabbed instead of
            // the frame. The rectangle must match the size and position set above.
            QApplication::primaryScreen()->grabWindow(0, 0, 0, 1000, 650).save(target);
            menu->close();
            frame.findChild<QAction*>(QStringLiteral("Item-3"))->trigger();
        });
    };
    return fund::shell::RunProgram(app, options);
}
