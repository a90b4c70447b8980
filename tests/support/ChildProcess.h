#pragma once

// A function run in a forked child process, as another workstation on the same files.
// The child tells the parent when it is ready and may wait for the parent's go, so that
// several children can be let loose at the same moment; the parent may also kill it.

#include <functional>
#include <type_traits>

namespace fund::testing {

class ChildProcess {
public:
    // `body` runs in the child; its return value is the child's exit status (an exception
    // gives 3). A body returning nothing exits with 0.
    template <class Body> explicit ChildProcess(Body&& body) {
        start([&body](ChildProcess& self) {
            if constexpr (std::is_void_v<std::invoke_result_t<Body&, ChildProcess&>>) {
                body(self);
                return 0;
            } else {
                return static_cast<int>(body(self));
            }
        });
    }
    // Kills a child that still runs and waits for it: a test that needs the child's own
    // end calls wait() first.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void ready();          // in the child
    void waitForGo();      // in the child
    bool waitReady();      // in the parent; false when the child ended without being ready
    void go();             // in the parent
    void kill();           // in the parent: SIGKILL, no chance to clean up
    void send(int signal); // in the parent: any other signal
    int wait();            // in the parent: the child's exit status (128 when it did not exit)

private:
    void start(const std::function<int(ChildProcess&)>& body);

    int m_pid = -1;
    int m_toParent[2] = {-1, -1};
    int m_toChild[2] = {-1, -1};
    bool m_waited = false;
    int m_status = 0;
};

} // namespace fund::testing
