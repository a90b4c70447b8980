#include "shell/Startup.h"

#include "messages/Messages.h"
#include "platform/ui/DesktopDragSetting.h"
#include "platform/ui/Icons.h"
#include "platform/ui/MessageService.h"
#include "shell/MainFrame.h"
#include "store/Globals.h"

#include <QApplication>
#include <memory>

namespace fund::shell {
namespace {

// Switches the drag setting off for the run and back on however the run ends: at the
// normal end, or through a stop hook when a fatal message ends the program.
class DragSettingForRun {
public:
    DragSettingForRun() : m_wasOn(ui::desktopDragSetting().read()) {
        if (m_wasOn) {
            ui::desktopDragSetting().setEnabled(false);
            m_hook = ui::addStopHook([restored = m_restored] { restore(*restored); });
        }
    }
    ~DragSettingForRun() {
        if (m_wasOn) {
            ui::removeStopHook(m_hook);
            restore(*m_restored);
        }
    }
    DragSettingForRun(const DragSettingForRun&) = delete;
    DragSettingForRun& operator=(const DragSettingForRun&) = delete;

private:
    static void restore(bool& restored) {
        if (!restored) {
            restored = true;
            ui::desktopDragSetting().setEnabled(true);
        }
    }

    bool m_wasOn = false;
    int m_hook = 0;
    std::shared_ptr<bool> m_restored = std::make_shared<bool>(false);
};

} // namespace

int RunProgram(QApplication& app, const StartupOptions& options) {
    store::resetGlobals();
    messages::clearSavedError();
    DragSettingForRun drag;
    // every window's frame, message boxes included, shows the program's icon
    QApplication::setWindowIcon(ui::programIcon());
    MainFrame frame(options.workingDirectory);
    if (options.registerWindows) {
        options.registerWindows(frame);
    }
    frame.show();
    if (options.frameShown) {
        options.frameShown(frame);
    }
    app.exec();
    return 0;
}

} // namespace fund::shell
