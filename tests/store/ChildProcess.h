#pragma once

// Runs a function in a forked child process, as "another workstation" on the same files.
// The child signals when it is ready (its lock taken, its change made) and the parent waits.

#include <functional>

namespace fund::testing {

class ChildProcess {
public:
    // `body` runs in the child; it calls ready() when the parent may go on.
    explicit ChildProcess(const std::function<void(ChildProcess&)>& body);
    ~ChildProcess(); // waits for the child
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void ready();       // in the child
    bool waitReady();   // in the parent; false when the child ended without being ready
    int wait();         // in the parent: the child's exit status

private:
    int m_pid = -1;
    int m_pipe[2] = {-1, -1};
    bool m_waited = false;
    int m_status = 0;
};

} // namespace fund::testing
