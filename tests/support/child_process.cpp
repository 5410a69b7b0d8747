/*
 * Starts a program with fork and execv, its standard error going into a pipe, and judges how it
 * ended. The child's environment, ignored signals and memory limit are set between the two calls,
 * so the test process keeps its own. Wait is the centre: it reaps the child, keeps the status for
 * later calls and drains the pipe meanwhile. The two Ends checks build on it and put the collected
 * error text into their failure messages.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/test_clock.h"

namespace vitrelle::test {

::testing::AssertionResult EndsWithZero(Child& child, double seconds) {
    int status = 0;
    if (!child.Wait(seconds, &status)) return ::testing::AssertionFailure() << "still running after " << seconds << " s";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "wait status " << status << "; stderr: " << child.StandardError();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EndsBySignal(Child& child, int signal, double seconds) {
    int status = 0;
    if (!child.Wait(seconds, &status)) return ::testing::AssertionFailure() << "still running after " << seconds << " s";
    if (!WIFSIGNALED(status) || WTERMSIG(status) != signal)
        return ::testing::AssertionFailure() << "wait status " << status << ", not signal " << signal
                                             << "; stderr: " << child.StandardError();
    return ::testing::AssertionSuccess();
}

Child::Child(const std::string& program, const std::vector<std::string>& args, const std::string& displayName,
             const std::string& configHome, const ChildOptions& options) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        setenv("DISPLAY", displayName.c_str(), 1);
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        // In sanitizer builds: the GL driver is unloaded when the program
        // closes its display, after which the leak checker can neither name
        // nor suppress the driver's own allocations. Memory errors are still
        // caught; leaks of our own code are checked by the in-process tests.
        const std::string asan = std::string(getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        // putenv keeps the pointer itself, which is fine here because options outlives the execv.
        // Coming after the setenv calls, an entry such as DISPLAY=:5 replaces the value set above.
        for (const std::string& variable : options.environment) putenv(const_cast<char*>(variable.c_str()));
        // An ignored signal stays ignored across exec, whereas a handler would be reset.
        for (int signal : options.ignoredSignals) ::signal(signal, SIG_IGN);
        if (options.addressSpaceLimit != 0) {
            const struct rlimit limit = {rlim_t(options.addressSpaceLimit), rlim_t(options.addressSpaceLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(options.argv0.empty() ? program.c_str() : options.argv0.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    close(fds[1]);
    errorFd_ = fds[0];
    // Lets StandardError return once the pipe is empty instead of waiting for the child to write
    // more.
    fcntl(errorFd_, F_SETFL, O_NONBLOCK);
}

Child::~Child() {
    // After a reap the pid may belong to another process, so ended_ guards the kill.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (errorFd_ >= 0) close(errorFd_);
}

bool Child::Wait(double seconds, int* status) {
    const double deadline = Now() + seconds;
    while (!ended_) {
        int s = 0;
        const pid_t r = waitpid(pid_, &s, WNOHANG);
        if (r == pid_) {
            ended_ = true;
            status_ = s;
            break;
        }
        // Checked after waitpid, so 0 seconds still probes once, which Running relies on.
        if (r < 0 || Now() >= deadline) break;
        // A child that filled the pipe would block in write and never end.
        StandardError();
        Pause(0.01);
    }
    if (ended_ && status != nullptr) *status = status_;
    return ended_;
}

bool Child::Running() { return !Wait(0, nullptr); }

void Child::Signal(int signal) {
    if (pid_ > 0 && !ended_) kill(pid_, signal);
}

std::string Child::StandardError() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(errorFd_, buffer, sizeof(buffer));
        if (n <= 0) break;
        error_.append(buffer, size_t(n));
    }
    return error_;
}

}  // namespace vitrelle::test
