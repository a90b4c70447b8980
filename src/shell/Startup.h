#pragma once

// From start to end of the program: the shared values initialised, the desktop drag
// setting switched off for the run (and on again at the end, also after a stop through
// a fatal message), the frame's event loop.

#include <filesystem>
#include <functional>

class QApplication;

namespace fund::shell {

class MainFrame;

struct StartupOptions {
    std::filesystem::path workingDirectory = std::filesystem::current_path();
    // Registers the windows of the menu items (the window folders plug in here).
    std::function<void(MainFrame&)> registerWindows;
    // Called once the frame is shown (tests drive the frame from here).
    std::function<void(MainFrame&)> frameShown;
};

// Runs the program; returns its exit code, 0.
int RunProgram(QApplication& app, const StartupOptions& options);

} // namespace fund::shell
