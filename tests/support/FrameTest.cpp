/*
 * Brings the main frame up and down around a test, letting queued events run after showing and
 * after closing, so window work is handled before the frame is used or destroyed.
 */
#include "FrameTest.h"

#include "QtTestApp.h"
#include "WindowActions.h"
#include "engines/FormEngine.h"
#include "shell/Windows.h"
#include "store/Globals.h"

#include <QMdiArea>

namespace fund::testing {

std::unique_ptr<shell::MainFrame> startFrame(const std::filesystem::path& directory, QSize size) {
    auto frame = std::make_unique<shell::MainFrame>(directory);
    shell::RegisterWindows(*frame);
    frame->resize(size);
    frame->show();
    settle();
    return frame;
}

void closeFrame(std::unique_ptr<shell::MainFrame>& frame) {
    frame->mdiArea()->closeAllSubWindows();
    settle();
    frame.reset();
}

void FrameTest::SetUp() {
    // The application has to exist before openFrame() makes any widget.
    qtApp();
    engines::clearDittoRecords();
    store::resetGlobals();
}

void FrameTest::TearDown() {
    if (frame) {
        closeFrame(frame);
    }
}

void FrameTest::openFrame(QSize size) {
    frame = startFrame(dir.path(), size);
}

} // namespace fund::testing
