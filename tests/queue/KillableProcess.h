#pragma once

// A function run in a forked child process, as another workstation on the same files,
// that the parent can kill at any moment.

#include <functional>

namespace fund::testing {

class KillableProcess {
public:
    // `body` runs in the child and calls ready() when the parent may go on.
    explicit KillableProcess(const std::function<void(KillableProcess&)>& body);
    ~KillableProcess(); // kills the child if it still runs, then waits for it
    KillableProcess(const KillableProcess&) = delete;
    KillableProcess& operator=(const KillableProcess&) = delete;

    void ready();     // in the child
    bool waitReady(); // in the parent; false when the child ended without being ready
    void kill();      // in the parent: SIGKILL, no chance to clean up
    int wait();       // in the parent: the exit status, 128 when killed

private:
    int m_pid = -1;
    int m_pipe[2] = {-1, -1};
    bool m_waited = false;
    int m_status = 0;
};

} // namespace fund::testing
