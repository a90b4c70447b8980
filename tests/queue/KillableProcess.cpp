/*
 * Runs a function in a forked child that the parent can kill at a chosen moment. The child reports
 * through a pipe with ready(), and the parent blocks in waitReady() before calling kill() or
 * wait().
 */
#include "KillableProcess.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace fund::testing {

KillableProcess::KillableProcess(const std::function<void(KillableProcess&)>& body) {
    if (pipe(m_pipe) != 0) {
        std::abort();
    }
    m_pid = fork();
    if (m_pid == 0) {
        close(m_pipe[0]);
        int code = 0;
        try {
            body(*this);
        } catch (...) {
            code = 3;
        }
        // leave at once: the parent's test framework must not run again in the child
        _exit(code);
    }
    // With the parent's write end closed, a child that dies before ready() makes waitReady()
    // return false instead of blocking forever.
    close(m_pipe[1]);
}

KillableProcess::~KillableProcess() {
    if (!m_waited) {
        kill();
    }
    wait();
    close(m_pipe[0]);
}

void KillableProcess::ready() {
    const char byte = 1;
    (void)!write(m_pipe[1], &byte, 1);
}

bool KillableProcess::waitReady() {
    char byte = 0;
    return read(m_pipe[0], &byte, 1) == 1;
}

void KillableProcess::kill() {
    if (m_pid > 0 && !m_waited) {
        ::kill(m_pid, SIGKILL);
    }
}

int KillableProcess::wait() {
    if (!m_waited && m_pid > 0) {
        int status = 0;
        waitpid(m_pid, &status, 0);
        // A child ended by a signal has no exit code and is reported as 128.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        m_waited = true;
    }
    return m_status;
}

} // namespace fund::testing
