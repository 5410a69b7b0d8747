// A program under test as a child process on a given X display, with its
// standard error captured, and the checks on how it ended.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace vitrelle::test {

// How a child is started beyond its arguments.
struct ChildOptions {
    std::string argv0;                     // its argv[0]; empty: the program's path
    std::vector<int> ignoredSignals;       // set to SIG_IGN before exec, as nohup does
    std::vector<std::string> environment;  // NAME=value, added to ours
    unsigned long long addressSpaceLimit = 0;  // bytes, as ulimit -v sets; 0: none
};

class Child {
public:
    // Runs `program` with `args` on `displayName`, with XDG_CONFIG_HOME set.
    Child(const std::string& program, const std::vector<std::string>& args, const std::string& displayName,
          const std::string& configHome, const ChildOptions& options = ChildOptions());
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // Waits up to `seconds`; true when it ended, with the wait status.
    bool Wait(double seconds, int* status);
    bool Running();
    void Signal(int signal);
    std::string StandardError();

private:
    pid_t pid_ = -1;
    int errorFd_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::string error_;
};

// Ended within `seconds`, normally, with status 0.
::testing::AssertionResult EndsWithZero(Child& child, double seconds);
// Ended within `seconds`, killed by `signal`.
::testing::AssertionResult EndsBySignal(Child& child, int signal, double seconds);

}  // namespace vitrelle::test
