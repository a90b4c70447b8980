#pragma once

#include "TempDir.h"
#include "platform/ui/MessageService.h"
#include "store/ThreadState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace fund::testing {

// A working directory, scripted message boxes and one per-thread state on it.
class StoreTest : public ::testing::Test {
protected:
    TempDir dir;
    ui::ScriptedMessages messages;
    std::unique_ptr<store::ThreadState> state = std::make_unique<store::ThreadState>(dir.path());

    // Adds a client with the given number and queue fields.
    void addClient(int num, const std::string& surname = "", std::int64_t credit = 0, int term = 0, int sd = 0);
    // Numbers of the Base records in the order of a key, read forward.
    std::vector<int> clientsInOrder(int key);
    // Texts of the message boxes shown so far.
    std::vector<std::string> titlesShown() const;
};

} // namespace fund::testing
