#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/test_clock.h"

namespace vitrelle::test {

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Which file this is: an inode number can be reused, not with the same
// change time as well.
std::string SocketId(const struct stat& info) {
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_ctim.tv_sec) +
           "." + std::to_string(info.st_ctim.tv_nsec);
}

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
    // Its socket file, which a killed server leaves behind; always in /tmp,
    // whatever TMPDIR says.
    socketPath_ = "/tmp/.X11-unix/X" + name_.substr(1);
    struct stat info;
    if (lstat(socketPath_.c_str(), &info) == 0) socketId_ = SocketId(info);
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
    // Removed only while it is still ours: a server started since on the
    // same display has made a new one.
    struct stat info;
    if (!socketId_.empty() && lstat(socketPath_.c_str(), &info) == 0 && SocketId(info) == socketId_)
        unlink(socketPath_.c_str());
    socketId_.clear();
}

}  // namespace vitrelle::test
