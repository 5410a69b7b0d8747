// An X server of a test's own: Xvfb on a free display, ended with the test.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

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
    std::string socketPath_;
    std::string socketId_;  // device, inode and change time of its socket file
};

}  // namespace vitrelle::test
