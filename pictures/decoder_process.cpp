// The saver's side of the decoder program: start it, read its result within
// the wall-clock limit, kill it past that, and reap it.
#include "pictures/decoder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vitrelle {

const char* const kDecoderProgramName = "vitrelle-decode";

namespace {

using Clock = std::chrono::steady_clock;

// A descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Decoders killed that had not died within the grace period (a process
// stuck in a hung file system dies when it answers): each call reaps those
// that have since, so none stays a zombie.
std::mutex gLeftoverMutex;
std::vector<pid_t> gLeftovers;

void ReapLeftovers() {
    std::lock_guard<std::mutex> lock(gLeftoverMutex);
    gLeftovers.erase(std::remove_if(gLeftovers.begin(), gLeftovers.end(),
                                    [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                     gLeftovers.end());
}

// How long a killed decoder gets to die before it is left to a later call.
constexpr int kKillGraceMillis = 1000;

int MillisUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<decltype(left)>(left, 0));
}

// The environment a decoder gets: none, but for the sanitizers' options in
// a sanitizer build (their suppressions).
char** DecoderEnvironment() {
    static std::vector<std::string> kept;
    static std::vector<char*> pointers;
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(VITRELLE_SANITIZED)
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) kept.push_back(std::string(name) + "=" + value);
        }
#endif
        for (std::string& entry : kept) pointers.push_back(&entry[0]);
        pointers.push_back(nullptr);
    });
    return pointers.data();
}

// Waits for the decoder to end until `deadline` (pidfd: readable when it
// ends); true with its status when it was reaped.
bool WaitUntil(pid_t pid, int pidfd, Clock::time_point deadline, int* status) {
    for (;;) {
        const pid_t reaped = waitpid(pid, status, WNOHANG);
        if (reaped == pid) return true;
        if (reaped < 0 && errno != EINTR) {
            *status = -1;  // reaped elsewhere (SIGCHLD ignored): no status
            return true;
        }
        const int left = MillisUntil(deadline);
        if (left == 0) return false;
        if (pidfd >= 0) {
            struct pollfd wait = {pidfd, POLLIN, 0};
            poll(&wait, 1, left);
        } else {
            usleep(1000);
        }
    }
}

// Reads the header and the pixels; true once all came. Past the deadline
// *late is set.
bool ReadResult(int fd, Clock::time_point deadline, unsigned maxSide, DecoderResultHeader* header,
                SquarePicture* out, bool* late) {
    size_t got = 0, want = sizeof(*header);
    bool headerDone = false;
    for (;;) {
        if (got == want) {
            if (headerDone) return true;
            headerDone = true;
            const bool picture = header->failure == int32_t(PictureFailure::None);
            if (header->failure < 0 || header->failure >= int32_t(kPictureFailureKinds)) return false;
            if (picture && (header->side == 0 || header->side > maxSide ||
                            (header->channels != 3 && header->channels != 4)))
                return false;
            if (!picture) return true;
            out->pixels.resize(size_t(header->side) * header->side * header->channels);
            got = 0;
            want = out->pixels.size();
            continue;
        }
        struct pollfd ready = {fd, POLLIN, 0};
        const int left = MillisUntil(deadline);
        const int n = left == 0 ? 0 : poll(&ready, 1, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *late = n == 0;
            return false;
        }
        char* into = headerDone ? reinterpret_cast<char*>(out->pixels.data()) : reinterpret_cast<char*>(header);
        const ssize_t r = read(fd, into + got, want - got);
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r <= 0) return false;
        got += size_t(r);
    }
}

// Starts the decoder on `path`, its standard output the pipe's write end;
// 0 or the error.
int Start(const DecoderProgram& program, const char* path, unsigned maxSide, int writeEnd, pid_t* pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if !defined(VITRELLE_SANITIZED)
    // A sanitizer build keeps standard error for the sanitizers' reports.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#endif
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string side = std::to_string(maxSide);
    char* argv[] = {const_cast<char*>(program.path.c_str()), const_cast<char*>(path), const_cast<char*>(side.c_str()),
                    nullptr};
    const int error = posix_spawn(pid, program.path.c_str(), &actions, &attributes, argv, DecoderEnvironment());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// The failure for a decoder that wrote no whole result, by how it ended.
PictureFailure EndedWithout(bool reaped, int status) {
    if (!reaped || status == -1) return PictureFailure::Damaged;
    if (WIFSIGNALED(status)) {
        // SIGXCPU: its CPU limit. SIGKILL not ours: the kernel, short of
        // memory.
        if (WTERMSIG(status) == SIGXCPU) return PictureFailure::TooSlow;
        if (WTERMSIG(status) == SIGKILL) return PictureFailure::OutOfMemory;
    }
    return PictureFailure::Damaged;
}

void SayOnce(const DecoderProgram& program, int error) {
    static std::mutex mutex;
    static std::vector<std::string> said;
    std::lock_guard<std::mutex> lock(mutex);
    if (std::find(said.begin(), said.end(), program.path) != said.end()) return;
    said.push_back(program.path);
    std::fprintf(stderr, "vitrelle: cannot start the picture decoder %s: %s\n", program.path.c_str(),
                 std::strerror(error));
}

}  // namespace

std::string DecoderBesideProgram() {
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", &self[0], self.size());
    if (n <= 0 || size_t(n) >= self.size()) return kDecoderProgramName;
    self.resize(size_t(n));
    return self.substr(0, self.rfind('/') + 1) + kDecoderProgramName;
}

PictureFailure DecodeInDecoderProgram(const DecoderProgram& program, const char* path, unsigned maxSide,
                                      SquarePicture* out, int* systemError) {
    if (systemError != nullptr) *systemError = 0;
    out->side = out->channels = 0;
    ReapLeftovers();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(program.wallMillis);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        if (systemError != nullptr) *systemError = errno;
        return PictureFailure::Unreadable;
    }
    Fd readEnd(ends[0]), writeEnd(ends[1]);
    pid_t pid = 0;
    const int error = Start(program, path, maxSide, writeEnd.get(), &pid);
    writeEnd.Close();
    if (error != 0) {
        SayOnce(program, error);
        if (systemError != nullptr) *systemError = error;
        return PictureFailure::Unreadable;
    }
    const Fd pidfd(int(syscall(SYS_pidfd_open, pid, 0)));
    DecoderResultHeader header = {};
    bool late = false;
    const bool whole = ReadResult(readEnd.get(), deadline, maxSide, &header, out, &late);
    readEnd.Close();
    int status = 0;
    bool reaped = !late && WaitUntil(pid, pidfd.get(), deadline, &status);
    const bool killed = !reaped;
    if (killed) {
        kill(pid, SIGKILL);
        reaped = WaitUntil(pid, pidfd.get(), Clock::now() + std::chrono::milliseconds(kKillGraceMillis), &status);
        if (!reaped) {
            std::lock_guard<std::mutex> lock(gLeftoverMutex);
            gLeftovers.push_back(pid);
        }
    }
    PictureFailure failure = PictureFailure::Damaged;
    if (killed) {
        failure = PictureFailure::TooSlow;
    } else if (whole) {
        failure = PictureFailure(header.failure);
        if (systemError != nullptr && failure == PictureFailure::Unreadable) *systemError = header.systemError;
    } else {
        failure = EndedWithout(reaped, status);
    }
    if (failure == PictureFailure::None) {
        out->side = header.side;
        out->channels = header.channels;
    } else {
        out->pixels.clear();
    }
    return failure;
}

PictureDecodeFn DecoderProgramDecode(DecoderProgram program) {
    return [program = std::move(program)](const char* path, unsigned maxSide, SquarePicture* out, int* error) {
        return DecodeInDecoderProgram(program, path, maxSide, out, error);
    };
}

}  // namespace vitrelle
