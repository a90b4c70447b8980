#pragma once

// The program's main frame for tests that drive its windows as an operator would.

#include "TempDir.h"
#include "platform/ui/MessageService.h"
#include "shell/MainFrame.h"

#include <QSize>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace fund::testing {

// A frame as the program makes it, with every window registered, over `directory`, shown.
std::unique_ptr<shell::MainFrame> startFrame(const std::filesystem::path& directory,
                                             QSize size = {1200, 800});

// Closes every window of the frame, lets their closing run, then ends the frame.
void closeFrame(std::unique_ptr<shell::MainFrame>& frame);

// A fresh working directory, scripted messages and the process-wide values as at start-up;
// the frame over the directory once openFrame() is called (a test may write its files first).
// The frame's windows are closed before the directory goes.
class FrameTest : public ::testing::Test {
protected:
    TempDir dir;
    ui::ScriptedMessages messages;
    std::unique_ptr<shell::MainFrame> frame;

    void SetUp() override;
    void TearDown() override;
    void openFrame(QSize size = {1200, 800});
};

} // namespace fund::testing
