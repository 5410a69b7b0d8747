// Replacing a file whole. See atomic_file.h.
#include "system/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace vitrelle::system {

namespace {

std::string BaseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkdir -p with mode 0700 for the folders that are missing; errno tells why
// it failed.
bool MakeFolders(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) return false;
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) return false;
    if (mkdir(folder.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Temporary files, locked by their writers (see the header). A writer that
// had to name its file before locking it checks, once locked, that the name
// is still its file: a cleaner may have taken it in between.

constexpr size_t kSuffixLength = 6;

bool IsTempName(const std::string& name, const std::string& base) {
    const std::string prefix = "." + base + ".";
    if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

std::string RandomTempName(const std::string& base) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 generator;
    static pid_t seededFor = 0;
    if (seededFor != getpid()) {  // a forked child must not repeat its parent's names
        seededFor = getpid();
        generator.seed(std::random_device{}() ^ uint64_t(seededFor) << 32);
    }
    std::string name = "." + base + ".";
    for (size_t i = 0; i < kSuffixLength; ++i) name += kChars[generator() % (sizeof(kChars) - 1)];
    return name;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the folder entry `name` is still the open file fd.
bool NameIsFile(int dir, const std::string& name, int fd) {
    struct stat byName;
    struct stat byFd;
    return fstatat(dir, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &byFd) == 0 &&
           SameFile(byName, byFd);
}

// Removes the temporary files of `base` in the folder that no live writer
// holds.
void RemoveStaleTemps(int dir, const std::string& base) {
    const int listFd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* list = fdopendir(listFd);
    if (list == nullptr) {
        close(listFd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(list)) {
        if (IsTempName(entry->d_name, base)) names.push_back(entry->d_name);
    }
    closedir(list);
    for (const std::string& name : names) {
        const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            NameIsFile(dir, name, fd)) {
            unlinkat(dir, name.c_str(), 0);
        }
        close(fd);  // and with it the lock
    }
}

// A locked temporary file, open for writing; `name` is empty while it has
// none. False with errno set.
bool CreateTemp(int dir, const std::string& base, int* fd, std::string* name) {
    name->clear();
#ifdef O_TMPFILE
    *fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (*fd >= 0) {
        if (flock(*fd, LOCK_EX) == 0) return true;
        close(*fd);
    }
    // Not every file system has unnamed files; the named way works on all.
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = RandomTempName(base);
        *fd = openat(dir, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (*fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // A cleaner may have taken the file before the lock; then try again.
        if (flock(*fd, LOCK_EX | LOCK_NB) == 0 && NameIsFile(dir, candidate, *fd)) {
            *name = candidate;
            return true;
        }
        close(*fd);
    }
    errno = EEXIST;
    return false;
}

// Gives the unnamed temporary file fd a name in the folder. False with errno.
bool NameTemp(int dir, int fd, const std::string& base, std::string* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = RandomTempName(base);
        int result = linkat(fd, "", dir, candidate.c_str(), AT_EMPTY_PATH);  // needs a capability
        if (result != 0 && errno != EEXIST) {
            const std::string proc = "/proc/self/fd/" + std::to_string(fd);
            result = linkat(AT_FDCWD, proc.c_str(), dir, candidate.c_str(), AT_SYMLINK_FOLLOW);
        }
        if (result == 0) {
            *name = candidate;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool ReplaceFileAtomically(const std::string& target, const std::string& bytes, const ReplaceOptions& options,
                           ReplaceFailure* failure) {
    const auto fail = [failure](ReplaceStep step) {
        *failure = {step, errno};
        return false;
    };
    const std::string folder = FolderOf(target);
    const std::string base = BaseOf(target);
    if (options.makeFolders && !MakeFolders(folder)) return fail(ReplaceStep::MakeFolder);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail(ReplaceStep::OpenFolder);
    RemoveStaleTemps(dir, base);
    int fd = -1;
    std::string temp;
    if (!CreateTemp(dir, base, &fd, &temp)) {
        fail(ReplaceStep::MakeTemporary);
        close(dir);
        return false;
    }
    fchmod(fd, options.mode & 07777);  // on failure it stays 0600, which is no worse
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    if (!ok) fail(ReplaceStep::Write);
    struct stat written;
    if (ok && options.laterThan != -1 && fstat(fd, &written) == 0 && written.st_mtim.tv_sec == options.laterThan) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {options.laterThan + 1, 0}};
        futimens(fd, times);
    }
    if (ok && temp.empty() && !NameTemp(dir, fd, base, &temp)) ok = fail(ReplaceStep::Link);
    if (ok && renameat(dir, temp.c_str(), dir, base.c_str()) != 0) ok = fail(ReplaceStep::Rename);
    if (!ok && !temp.empty()) unlinkat(dir, temp.c_str(), 0);
    close(fd);  // the lock goes only now, when the name is gone
    if (ok) fsync(dir);  // the rename is done; a folder that cannot be synced changes nothing now
    close(dir);
    return ok;
}

}  // namespace vitrelle::system
