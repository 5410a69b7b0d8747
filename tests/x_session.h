// End-to-end tests of the real program: each test gets an X server of its
// own (Xvfb on a free display), starts vitrelle there, finds its windows,
// drives the keyboard and pointer through XTest and reads the screen.
#pragma once

// GoogleTest before Xlib, which defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vitrelle::test {

class XServer {
public:
    // `depth` bits per pixel; 8 gives a screen without any true-colour visual.
    XServer(int width, int height, int depth = 24);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return display_ != nullptr; }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }  // ":N"
    // Ends the server at once, as if it had crashed.
    void Kill();

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

// How a child is started beyond its arguments.
struct ChildOptions {
    std::string argv0;                     // its argv[0]; empty: the program's path
    std::vector<int> ignoredSignals;       // set to SIG_IGN before exec, as nohup does
    std::vector<std::string> environment;  // NAME=value, added to ours
};

// A child process with its standard error captured.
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

// Seconds on the monotonic clock.
double Now();

// The first window (depth first, from the root) whose name is `name`; 0
// when none appears within `seconds`.
Window WaitForWindow(Display* display, const std::string& name, double seconds);
// A mapped top-level window with the screen's default visual, black until
// someone draws in it.
Window MapTopLevel(Display* display, int x, int y, int width, int height);
// Children of `parent`, in stacking order.
std::vector<Window> Children(Display* display, Window parent);
bool WindowSize(Display* display, Window window, int* width, int* height);

// RGBA of the window's area on the screen, top row first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool Uniform() const;
    // Compared in 8x8 blocks of mean brightness.
    struct Mirror {
        int litBlocks = 0;
        int misses = 0;        // lit blocks whose mirror image across the
                               // vertical centre line differs clearly
        int litQuadrants = 0;  // quadrants of the picture with a lit block
    };
    Mirror MirrorImage() const;
    bool operator==(const Screenshot& o) const { return rgba == o.rgba; }
};
Screenshot Capture(Display* display, Window window);

// Whether the window shows a kaleidoscope that fills it: a picture of
// width x height, lit in all four quadrants, mirror-symmetric about its
// vertical centre line. The glow layers are lit by the scope's light, which
// falls on them from one side: while glow is on (stretches of ten seconds
// and more) the picture is brighter on one side. Captures are tried for up
// to `seconds`; the failure tells the last one.
::testing::AssertionResult FillsWithMirroredPicture(Display* display, Window window, int width, int height,
                                                    double seconds = 30);

void PressKey(Display* display, const char* keysymName);
void MovePointer(Display* display, int x, int y);
void Pause(double seconds);

// A scratch folder, removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// A test of the real program: an X server and a settings folder of its own.
class SaverProcessTest : public ::testing::Test {
protected:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;

    void SetUp() override;
    // vitrelle with `args`, on this test's server and settings folder.
    std::unique_ptr<Child> Start(const std::vector<std::string>& args, const ChildOptions& options = ChildOptions());
    Display* display() const { return server_.display(); }
    std::string RegistryPath() const { return config_.path() + "/vitrelle/registry.reg"; }

    XServer server_{kScreenWidth, kScreenHeight};
    TempDir config_;
};

}  // namespace vitrelle::test
