#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/test_clock.h"

namespace vitrelle::test {

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Our connection to a server that is ending.
int IgnoreIoError(Display*) {
    std::fprintf(stderr, "xvfb_server: lost an X connection\n");
    _exit(1);
}

}  // namespace

XServer::XServer(int width, int height, int depth) {
    XSetErrorHandler(&IgnoreErrors);
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    const double deadline = Now() + 20;
    pollfd p{fds[0], POLLIN, 0};
    while (Now() < deadline && number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 100) <= 0) continue;
        char c[16];
        const ssize_t n = read(fds[0], c, sizeof(c));
        if (n <= 0) break;
        number.append(c, size_t(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return;
    name_ = ":" + number.substr(0, number.find('\n'));
    display_ = XOpenDisplay(name_.c_str());
}

XServer::~XServer() { Kill(); }

void XServer::Kill() {
    // Our own connection goes first, so that only the program under test
    // sees the server vanish.
    if (display_ != nullptr) {
        XSetIOErrorHandler(&IgnoreIoError);
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace vitrelle::test
