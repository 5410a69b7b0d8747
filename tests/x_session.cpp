/*
 * Runs a program against a private Xvfb server and observes it from outside. XServer forks the
 * server and connects to it, Child forks the program with its standard error on a pipe, and the
 * free functions find windows, inject input and read pixels over a display connection passed to
 * them. Waiting is done by polling against deadlines on the monotonic clock. A server that did not
 * start leaves a null display, so ok() has to be checked before display() is used, as SetUp does.
 */
#include "tests/x_session.h"

#include "platform/x11_capture.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vitrelle::test {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

::testing::AssertionResult EndsWithZero(Child& child, double seconds) {
    int status = 0;
    if (!child.Wait(seconds, &status)) return ::testing::AssertionFailure() << "still running after " << seconds << " s";
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; death by
    // a signal fails here too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "wait status " << status << "; stderr: " << child.StandardError();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EndsBySignal(Child& child, int signal, double seconds) {
    int status = 0;
    if (!child.Wait(seconds, &status)) return ::testing::AssertionFailure() << "still running after " << seconds << " s";
    // Only death by the signal itself counts. A program that catches SIGTERM and exits with 143
    // ended normally and fails this check.
    if (!WIFSIGNALED(status) || WTERMSIG(status) != signal)
        return ::testing::AssertionFailure() << "wait status " << status << ", not signal " << signal
                                             << "; stderr: " << child.StandardError();
    return ::testing::AssertionSuccess();
}

namespace {

// Xlib's default handler ends the process on a protocol error. Windows of the program under test
// can vanish between two calls, so errors are swallowed and the callers go by the return values.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Our connection to a server that is ending.
int IgnoreIoError(Display*) {
    std::fprintf(stderr, "x_session: lost an X connection\n");
    // Xlib does not let the process go on after a lost connection, even if this handler returns.
    // _exit leaves at once, without running atexit handlers or static destructors.
    _exit(1);
}

}  // namespace

void Pause(double seconds) {
    // nanosleep needs the nanoseconds below 1e9, so whole seconds are split off: 1.5 becomes 1 s
    // and 500000000 ns. A signal can cut the sleep short; the loops here check the clock again
    // anyway.
    timespec t{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    nanosleep(&t, nullptr);
}

// The server picks a free display number itself and writes it, with a newline, to the pipe named
// by -displayfd, so tests running side by side need not agree on numbers. If a step fails,
// display_ stays null and ok() is false.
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
        // Reached only if execlp fails. The exit closes the last write end of the pipe, so the
        // parent reads end of file instead of waiting out its 20 seconds.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or read would never report end of file when
    // the server dies early.
    close(fds[1]);
    std::string number;
    const double deadline = Now() + 20;
    pollfd p{fds[0], POLLIN, 0};
    while (Now() < deadline && number.find('\n') == std::string::npos) {
        // The short timeout returns to the loop condition every 100 ms, so a silent server cannot
        // hold the test past the deadline.
        if (poll(&p, 1, 100) <= 0) continue;
        char c[16];
        const ssize_t n = read(fds[0], c, sizeof(c));
        if (n <= 0) break;
        number.append(c, size_t(n));
    }
    close(fds[0]);
    // Without the newline the number may be incomplete: "1" could be the start of "12". With it,
    // "7\n" becomes ":7".
    if (number.find('\n') == std::string::npos) return;
    name_ = ":" + number.substr(0, number.find('\n'));
    display_ = XOpenDisplay(name_.c_str());
}

XServer::~XServer() { Kill(); }

void XServer::Kill() {
    // Our own connection goes first, so that only the program under test
    // sees the server vanish.
    if (display_ != nullptr) {
        // XCloseDisplay still talks to the server. If that is already gone, this handler reports
        // the loss and ends the process.
        XSetIOErrorHandler(&IgnoreIoError);
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    // Makes a second call harmless, such as the destructor after an explicit Kill. It also matters
    // for the value -1, with which kill would signal every process we are allowed to signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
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
        // Runs after the setenv calls, so a test can override DISPLAY, XDG_CONFIG_HOME or
        // ASAN_OPTIONS. putenv keeps the pointer instead of copying; the strings live in `options`
        // until execv replaces the process.
        for (const std::string& variable : options.environment) putenv(const_cast<char*>(variable.c_str()));
        // An ignored signal stays ignored across exec, while a handler function would be reset to
        // the default.
        for (int signal : options.ignoredSignals) ::signal(signal, SIG_IGN);
        std::vector<char*> argv;
        // argv0 changes only what the program sees as its name; execv below still loads `program`.
        argv.push_back(const_cast<char*>(options.argv0.empty() ? program.c_str() : options.argv0.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    errorFd_ = fds[0];
    // StandardError is called while the child still runs and must return with what is there; a
    // blocking read would wait for more output.
    fcntl(errorFd_, F_SETFL, O_NONBLOCK);
}

Child::~Child() {
    // Once ended_ is set the child has been reaped and its pid may belong to another process, so
    // it must not be signalled.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (errorFd_ >= 0) close(errorFd_);
}

// Polls every 10 ms. A child can be reaped only once, so its status is kept and later calls return
// it at once. With 0 seconds there is a single look, which is what Running uses. On false, *status
// is left untouched.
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
        if (r < 0 || Now() >= deadline) break;
        // Empties the pipe while waiting. A child that fills it would block in write and never
        // end.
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

// Returns everything captured since the start, not just the new part. The loop stops when the pipe
// is empty for now (read gives -1) as well as at end of file (0).
std::string Child::StandardError() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(errorFd_, buffer, sizeof(buffer));
        if (n <= 0) break;
        error_.append(buffer, size_t(n));
    }
    return error_;
}

namespace {

// Tests the window itself before its children and wants the whole name to match. A window
// destroyed during the walk yields no name and no children, so the search just moves on.
Window FindByName(Display* display, Window window, const std::string& name) {
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) && windowName != nullptr) {
        const bool match = name == windowName;
        XFree(windowName);
        if (match) return window;
    }
    for (Window child : Children(display, window))
        if (Window found = FindByName(display, child, name)) return found;
    return 0;
}

}  // namespace

Window MapTopLevel(Display* display, int x, int y, int width, int height) {
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), 0, 0, 0);
    XMapWindow(display, window);
    // Waits until the server has handled both requests, so a program started next can already use
    // the window.
    XSync(display, False);
    return window;
}

std::vector<Window> Children(Display* display, Window parent) {
    Window root = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, parent, &root, &parentReturn, &children, &count)) {
        result.assign(children, children + count);
        if (children != nullptr) XFree(children);
    }
    return result;
}

Window WaitForWindow(Display* display, const std::string& name, double seconds) {
    const double deadline = Now() + seconds;
    // The body runs before the deadline is tested, so even 0 seconds gives one look.
    do {
        if (Window w = FindByName(display, DefaultRootWindow(display), name)) {
            XWindowAttributes a{};
            // A window can carry its name before it is mapped. IsViewable also requires its
            // ancestors to be mapped; until then the search is repeated.
            if (XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable) return w;
        }
        Pause(0.05);
    } while (Now() < deadline);
    return 0;
}

bool WindowSize(Display* display, Window window, int* width, int* height) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a)) return false;
    *width = a.width;
    *height = a.height;
    return true;
}

bool Screenshot::Uniform() const {
    // Compares the three colour bytes of each pixel with the first pixel and ignores alpha. An
    // empty or one-pixel picture never enters the loop and counts as uniform.
    for (size_t i = 4; i < rgba.size(); i += 4)
        if (std::memcmp(&rgba[i], &rgba[0], 3) != 0) return false;
    return true;
}

Screenshot::Mirror Screenshot::MirrorImage() const {
    // Blocks, not pixels: the glow's fine stripes do not line up pixel for
    // pixel with their mirror images, the blocks do.
    constexpr int kBlock = 8;
    // 640x480 gives 80 by 60 blocks; a remainder at the bottom is ignored. A picture smaller than
    // one block leaves all counts at zero, as the loops that divide by columns and rows do not
    // run.
    const int columns = width / kBlock, rows = height / kBlock;
    std::vector<int> mean(size_t(columns) * rows, 0);
    const int left = (width - columns * kBlock) / 2;  // centred, so mirrors are blocks too
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            int sum = 0;
            for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                for (int x = left + bx * kBlock; x < left + (bx + 1) * kBlock; ++x) {
                    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                    // The brightest channel counts, so a pure blue is as bright as white.
                    sum += std::max({p[0], p[1], p[2]});
                }
            mean[size_t(by) * columns + bx] = sum / (kBlock * kBlock);
        }
    Mirror mirror;
    bool quadrant[4] = {};
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            const int here = mean[size_t(by) * columns + bx];
            if (here <= 24) continue;
            ++mirror.litBlocks;
            // Index 0 is top left, 1 top right, 2 bottom left, 3 bottom right. With 80x60 blocks,
            // block (50, 10) gives 50*2/80 = 1 and 10*2/60 = 0, so quadrant 1.
            quadrant[(bx * 2 / columns) + 2 * (by * 2 / rows)] = true;
            const int there = mean[size_t(by) * columns + (columns - 1 - bx)];
            // The tolerance grows with brightness: 100 against 60 differs by 40, more than 8 + 25
            // = 33, and is a miss, while 100 against 70 passes. A pair lit on both sides is
            // counted from each side.
            mirror.misses += std::abs(here - there) > 8 + std::max(here, there) / 4 ? 1 : 0;
        }
    for (bool q : quadrant) mirror.litQuadrants += q ? 1 : 0;
    return mirror;
}

Screenshot Capture(Display* display, Window window) {
    Screenshot shot;
    platform::WindowPixels pixels;
    // On failure the shot stays 0x0, which a caller sees as a wrong size.
    if (!platform::ReadWindowPixels(display, window, false, &pixels)) return shot;
    shot.width = pixels.width;
    shot.height = pixels.height;
    shot.rgba = std::move(pixels.rgba);
    return shot;
}

::testing::AssertionResult FillsWithMirroredPicture(Display* display, Window window, int width, int height,
                                                    double seconds) {
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "no capture";
    for (const double end = Now() + seconds; !result && Now() < end; Pause(0.4)) {
        const Screenshot shot = Capture(display, window);
        if (shot.width != width || shot.height != height) {
            result = ::testing::AssertionFailure() << "window is " << shot.width << "x" << shot.height;
            continue;
        }
        const Screenshot::Mirror m = shot.MirrorImage();
        // The division is in whole numbers: 1000 lit blocks allow up to 49 misses, but 21 to 39
        // lit blocks allow none.
        if (!shot.Uniform() && m.litBlocks > 20 && m.litQuadrants == 4 && m.misses < m.litBlocks / 20)
            return ::testing::AssertionSuccess();
        result = ::testing::AssertionFailure() << m.litBlocks << " lit blocks in " << m.litQuadrants << " quadrants, "
                                               << m.misses << " without their mirror image";
    }
    return result;
}

// XTest makes the server act as if a real key was pressed, so the event goes where keyboard input
// goes, not to a chosen window. The release must follow, or the key would stay down.
void PressKey(Display* display, const char* keysymName) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysymName));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void MovePointer(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

TempDir::TempDir() {
    // mkdtemp writes the final name into this array, so it cannot be a string literal. On failure
    // path_ stays empty, which SetUp checks.
    char pattern[] = "/tmp/vitrelle-e2e-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failures without throwing, as an exception leaving a
    // destructor would end the process.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes can be read back as
    // soon as this returns. Older contents are replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

void SaverProcessTest::SetUp() {
    // server_ and config_ are built with the fixture, before SetUp. A fatal failure here keeps the
    // test body from running without a display.
    ASSERT_TRUE(server_.ok()) << "could not start Xvfb";
    ASSERT_FALSE(config_.path().empty());
}

std::unique_ptr<Child> SaverProcessTest::Start(const std::vector<std::string>& args, const ChildOptions& options) {
    return std::make_unique<Child>(VITRELLE_SAVER_PATH, args, server_.name(), config_.path(), options);
}

}  // namespace vitrelle::test
