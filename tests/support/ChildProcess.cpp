/*
 * Forks a child that runs the body, joined to the parent by two pipes, one for each direction, on
 * which every message is a single byte. After the fork each side closes the two ends it does not
 * use. The child's status is collected once by wait() and kept for later calls.
 */
#include "ChildProcess.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace fund::testing {

void ChildProcess::start(const std::function<int(ChildProcess&)>& body) {
    if (pipe(m_toParent) != 0 || pipe(m_toChild) != 0) {
        std::abort();
    }
    m_pid = fork();
    if (m_pid == 0) {
        close(m_toParent[0]);
        close(m_toChild[1]);
        int code = 0;
        try {
            code = body(*this);
        } catch (...) {
            code = 3;
        }
        // leave at once: the parent's test framework must not run again in the child
        _exit(code);
    }
    close(m_toParent[1]);
    close(m_toChild[0]);
}

ChildProcess::~ChildProcess() {
    kill(); // also ends a child still waiting for its go
    wait();
    close(m_toParent[0]);
    if (m_toChild[1] >= 0) {
        close(m_toChild[1]);
    }
}

void ChildProcess::ready() {
    const char byte = 1;
    (void)!write(m_toParent[1], &byte, 1);
}

void ChildProcess::waitForGo() {
    char byte = 0;
    (void)!read(m_toChild[0], &byte, 1);
}

bool ChildProcess::waitReady() {
    char byte = 0;
    // A child that ends unready closes the last write end, so read() returns 0 at end of file.
    return read(m_toParent[0], &byte, 1) == 1;
}

void ChildProcess::go() {
    if (m_toChild[1] >= 0) {
        const char byte = 1;
        (void)!write(m_toChild[1], &byte, 1);
        // Closed and set to -1, so a second go() does nothing and the destructor does not close it
        // again.
        close(m_toChild[1]);
        m_toChild[1] = -1;
    }
}

void ChildProcess::kill() {
    // Once waited for, the pid may belong to another process and must get no signal.
    if (!m_waited && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
    }
}

void ChildProcess::send(int signal) {
    if (!m_waited && m_pid > 0) {
        ::kill(m_pid, signal);
    }
}

int ChildProcess::wait() {
    if (!m_waited && m_pid > 0) {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        m_waited = true;
    }
    return m_status;
}

} // namespace fund::testing
