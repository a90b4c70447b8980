#pragma once

// Runs a function in a forked child process, as "another workstation" on the same files.
// The child tells the parent when it is ready and may wait for the parent's go, so that
// several children can be let loose at the same moment.

#include <functional>

namespace fund::testing {

class ChildProcess {
public:
    // `body` runs in the child; its return value is the child's exit status.
    explicit ChildProcess(const std::function<int(ChildProcess&)>& body);
    ~ChildProcess(); // waits for the child
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void ready();     // in the child
    void waitForGo(); // in the child
    bool waitReady(); // in the parent; false when the child ended without being ready
    void go();        // in the parent
    int wait();       // in the parent: the child's exit status (128 when it did not exit)

private:
    int m_pid = -1;
    int m_toParent[2] = {-1, -1};
    int m_toChild[2] = {-1, -1};
    bool m_waited = false;
    int m_status = 0;
};

} // namespace fund::testing
