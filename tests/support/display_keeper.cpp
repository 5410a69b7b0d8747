// Holds one connection to the X display of $DISPLAY open for as long as the
// process that started it lives, so that the server always has a client.
// An X server that loses its last client resets, and a client that connects
// while it resets is turned away: tests that open the shared display one
// after another, or side by side, would now and then find none. CTest starts
// it before the tests that use the shared display (tests/CMakeLists.txt), the
// Wine tests before theirs (tests/wine/saver_tests.sh).
//
// It returns as soon as the connection is open; a child of its own keeps it,
// with its standard streams on /dev/null so that nobody waits for its output,
// and ends when the starting process ends or the server goes away. Without a
// display there is nothing to keep: it says so and succeeds, and the tests
// report the missing display themselves.
//
//   vitrelle_display_keeper
#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace {

int OnLostServer(Display*) { _exit(0); }

// A descriptor that becomes readable when `pid` ends; -1 where the system
// has none (then the keeper looks every second).
int WatchProcess(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

[[noreturn]] void Keep(pid_t starter, int ready) {
    setsid();  // out of the starter's process group and its signals
    Display* display = XOpenDisplay(nullptr);
    const int watch = WatchProcess(starter);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO) close(null);
    }
    const char answer = display != nullptr ? 'k' : 'n';
    (void)!write(ready, &answer, 1);
    close(ready);
    if (display == nullptr) _exit(0);
    XSetIOErrorHandler(&OnLostServer);

    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {watch, POLLIN, 0}};
    for (;;) {
        const int n = poll(fds, watch >= 0 ? 2 : 1, watch >= 0 ? -1 : 1000);
        if (n < 0 && errno != EINTR) break;
        if (watch >= 0 ? (fds[1].revents != 0) : (kill(starter, 0) != 0 && errno == ESRCH)) break;
        if (fds[0].revents != 0) {
            // Nothing is asked for; whatever comes is read and dropped. A
            // closed connection ends the process in OnLostServer.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
            }
        }
    }
    XCloseDisplay(display);
    _exit(0);
}

}  // namespace

int main() {
    const pid_t starter = getppid();
    int ready[2];
    if (pipe(ready) != 0) {
        std::perror("vitrelle_display_keeper: pipe");
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("vitrelle_display_keeper: fork");
        return 1;
    }
    if (child == 0) {
        close(ready[0]);
        Keep(starter, ready[1]);
    }
    close(ready[1]);
    char answer = 0;
    while (read(ready[0], &answer, 1) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    if (answer == 'k') {
        std::printf("the X display stays open (process %d) while process %d runs\n", int(child), int(starter));
    } else {
        std::printf("no X display to keep open; the tests that need one will say so\n");
    }
    return 0;
}
