// How the real program ends when what it waits in never answers: a picture
// folder whose listing blocks (a FUSE file system of the test's own), a frame
// that never returns (a preloaded glXSwapBuffers), and a GL set-up that fails
// for want of address space.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/saver_process_fixture.h"

namespace vitrelle::test {
namespace {

constexpr const char* kFuseConnections = "/sys/fs/fuse/connections";

// The FUSE connection number of the file system mounted at `path` (the
// minor of its device), from our mount table; -1 when none is mounted there.
int FuseConnection(const std::string& path) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        fields >> id >> parent >> device >> root >> mountPoint;
        if (mountPoint != path) continue;
        const size_t colon = device.find(':');
        if (colon == std::string::npos) return -1;
        return std::atoi(device.c_str() + colon + 1);
    }
    return -1;
}

// A folder whose listing never answers, until the test aborts the FUSE
// connection: then every call waiting on it returns with an error.
class BlockingFolder {
public:
    BlockingFolder() {
        if (dir_.path().empty()) return;
        pid_ = fork();
        if (pid_ == 0) {
            execl(VITRELLE_BLOCKING_FUSE, VITRELLE_BLOCKING_FUSE, dir_.path().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 1000 && connection_ < 0; ++i) {
            Pause(0.01);
            connection_ = FuseConnection(dir_.path());
        }
        // The connections' control files live in fusectl, which may not be
        // mounted yet.
        if (connection_ >= 0 && access(AbortFile().c_str(), W_OK) != 0)
            mount("fusectl", kFuseConnections, "fusectl", 0, nullptr);
    }
    ~BlockingFolder() {
        Abort();
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        umount2(dir_.path().c_str(), MNT_DETACH);
    }
    BlockingFolder(const BlockingFolder&) = delete;
    BlockingFolder& operator=(const BlockingFolder&) = delete;

    bool ok() const { return connection_ >= 0 && access(AbortFile().c_str(), W_OK) == 0; }
    const std::string& path() const { return dir_.path(); }
    // Ends every wait on the file system, so that nothing stays stuck.
    void Abort() {
        if (connection_ < 0) return;
        std::ofstream(AbortFile()) << "1";
    }

private:
    std::string AbortFile() const {
        return std::string(kFuseConnections) + "/" + std::to_string(connection_) + "/abort";
    }

    TempDir dir_{"hung"};
    pid_t pid_ = -1;
    int connection_ = -1;
};

// The sanitizer build's variables for a child whose library list we add to:
// its runtime then no longer comes first, which it would refuse.
std::string PreloadedAsanOptions() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0:verify_asan_link_order=0";
}

using EndingE2eTest = SaverProcessTest;

// The worker waits for ever in the folder's listing: a key, or a signal,
// still closes the window and prints the run's line. The process may stay
// a zombie until the file system answers (the kernel's wait); the abort then
// lets it go, with the status of the way it was ended.
TEST_F(EndingE2eTest, AFolderThatNeverAnswersKeepsNeitherTheWindowNorTheExitLine) {
    struct Case {
        const char* name;
        int signal;  // 0: a key ends the run
    };
    for (const Case& c : {Case{"a key", 0}, Case{"SIGTERM", SIGTERM}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Child> saver;  // destroyed after the folder's abort
        BlockingFolder folder;
        ASSERT_TRUE(folder.ok()) << "the FUSE file system did not mount, or its connection has no abort file";
        ChildOptions options;
        options.environment = {"VITRELLE_FRAME_STATS=1"};
        saver = Start({"--scope", "2", "--photos", folder.path(), "/s"}, options);
        ASSERT_NE(WaitForWindow(display(), "SaverWindow", 20), 0u) << saver->StandardError();
        Pause(1.0);
        ASSERT_TRUE(saver->Running()) << saver->StandardError();
        if (c.signal == 0) {
            PressKey(display(), "space");
        } else {
            saver->Signal(c.signal);
        }
        // The window goes and the line comes, while the listing still waits.
        bool gone = false;
        for (int i = 0; i < 1000 && !gone; ++i) {
            Pause(0.01);
            gone = WaitForWindow(display(), "SaverWindow", 0) == 0 &&
                   saver->StandardError().find(" frames in ") != std::string::npos;
        }
        EXPECT_TRUE(gone) << saver->StandardError();
        const std::string said = saver->StandardError();
        EXPECT_NE(said.find("vitrelle: " + folder.path() + ": no picture files found in the part searched\n"),
                  std::string::npos)
            << said;
        folder.Abort();
        if (c.signal == 0) {
            EXPECT_TRUE(EndsWithZero(*saver, 10));
        } else {
            EXPECT_TRUE(EndsBySignal(*saver, c.signal, 10));
        }
    }
}

// Every frame's swap waits for ever, as when the GL driver's threads wait on
// each other: the stop signal's watchdog ends the process with the signal.
TEST_F(EndingE2eTest, AStopSignalEndsTheSaverWhenAFrameNeverReturns) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ChildOptions options;
        options.environment = {std::string("LD_PRELOAD=") + VITRELLE_SWAP_NEVER_RETURNS, PreloadedAsanOptions()};
        auto saver = Start({"/s"}, options);
        ASSERT_NE(WaitForWindow(display(), "SaverWindow", 20), 0u) << saver->StandardError();
        Pause(0.5);
        ASSERT_TRUE(saver->Running()) << saver->StandardError();
        saver->Signal(signal);
        EXPECT_TRUE(EndsBySignal(*saver, signal, 10));
    }
}


}  // namespace
}  // namespace vitrelle::test
