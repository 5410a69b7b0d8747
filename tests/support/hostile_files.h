// Folder entries that are not plain readable files, for the refusal tests:
// opening any of them must neither block nor load. Each maker makes `path`
// and says whether it could.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tga_fixtures.h"

namespace vitrelle::test {

inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }
inline bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }
// A link to itself: every open fails with ELOOP.
inline bool MakeLoopingLink(const std::string& path) { return symlink(path.c_str(), path.c_str()) == 0; }
// A link to "nowhere" beside it, which does not exist.
inline bool MakeDanglingLink(const std::string& path) { return symlink("nowhere", path.c_str()) == 0; }
// A socket bound at `path`, closed again: the entry stays.
inline bool MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return bound;
}
// A link to /dev/zero, which never ends.
inline bool MakeDeviceLink(const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; }

// A file without read permission, which root reads all the same.
inline bool MakeUnreadable(const std::string& path) {
    if (geteuid() == 0) return false;
    WriteBytes(path, MakeTga({}, {1, 2, 3}));
    return chmod(path.c_str(), 0) == 0;
}

// A sparse file of `size` bytes: as large as that to every reader, with no
// block written.
inline bool MakeSparseFile(const std::string& path, uint64_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool sized = ftruncate(fd, off_t(size)) == 0;
    return close(fd) == 0 && sized;
}

// `head` padded with `fill` to one byte over `cap`: the contents of a file
// just too large to be read.
inline std::string OverTheCap(const std::string& head, size_t cap, char fill) {
    std::string text = head;
    text.resize(cap + 1, fill);
    return text;
}

// Permission bits do not stop root, and the tests run as root in CI: then
// the action runs in a child process as the unprivileged user "nobody"
// (uid 65534), with `paths` handed over to it first (links themselves, not
// what they name). True when the action returned true.
inline bool AsUnprivileged(const std::vector<std::string>& paths, const std::function<bool()>& action) {
    if (geteuid() != 0) return action();
    constexpr uid_t kNobody = 65534;
    for (const std::string& p : paths)
        if (lchown(p.c_str(), kNobody, kNobody) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0)
            _exit(2);
        _exit(action() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct HostileEntry {
    const char* label;
    bool (*make)(const std::string& path);
};

// The entries no picture or settings reader may open.
inline const std::vector<HostileEntry>& HostileEntries() {
    static const std::vector<HostileEntry> entries = {
        {"FIFO", &MakeFifo},
        {"directory", &MakeDirectory},
        {"symlink loop", &MakeLoopingLink},
        {"link to a device", &MakeDeviceLink},
        {"unreadable", &MakeUnreadable},
    };
    return entries;
}

// A link to a file that is not there (kept apart: to the file reader it is
// a missing file, to a folder of pictures an entry that is not one).
inline HostileEntry DanglingLinkEntry() {
    return {"dangling link", [](const std::string& p) { return symlink((p + ".gone").c_str(), p.c_str()) == 0; }};
}

// Makes the entry; false only for the unreadable file under root, which is
// then left out with a note (the FIFO, directory, loop and device cover the
// refusal without it).
inline bool MakeHostile(const HostileEntry& entry, const std::string& path) {
    if (entry.make(path)) return true;
    if (std::string(entry.label) == "unreadable" && geteuid() == 0) {
        std::fprintf(stderr, "note: running as root, which reads any file: the unreadable-file case is left out\n");
        return false;
    }
    ADD_FAILURE() << "cannot make the " << entry.label << " " << path;
    return false;
}

}  // namespace vitrelle::test
