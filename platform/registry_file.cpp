// RegistryFile: the registry as a file in the registry editor's export
// format. See registry_file.h for what is read, what is written and what is
// refused, and registry_text.h for the text itself.
#include "platform/registry_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "platform/file_input.h"
#include "platform/registry_text.h"

namespace vitrelle::platform {

namespace {

// ---------------------------------------------------------------------------
// Files.

std::string SystemMessage(int error) { return std::strerror(error); }

// The file the path finally names: the path itself, or for a symlink the
// target it resolves to. False for a link that dangles or loops.
bool ResolveTarget(const std::string& path, std::string* target, std::string* why) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        *target = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        const int error = errno;
        *why = path + ": " +
               (error == ENOENT ? std::string("a symbolic link to a file that does not exist")
                                : error == ELOOP ? std::string("a symbolic link that loops") : SystemMessage(error));
        return false;
    }
    *target = resolved;
    return true;
}

// What the store's path holds now: the file it finally names, that file's
// mode (0 when there is none) and its text, a header only for a missing or
// empty file. False with the reason when the link dangles or loops, or the
// file is unusable (unreadable, not regular, too big, not a settings file).
bool ReadStore(const std::string& path, std::string* target, mode_t* mode, RegDocument* doc, std::string* why) {
    *mode = 0;
    if (path.empty()) {
        *why = "no settings file: no home folder was found";
        return false;
    }
    if (!ResolveTarget(path, target, why)) return false;
    InputFile file;
    std::string bytes;
    if (file.Open(target->c_str())) {
        *mode = mode_t(file.Mode());
        file.ReadAll(RegistryFile::kMaxFileBytes, &bytes);
    }
    switch (file.Error()) {
    case InputError::None:
        break;
    case InputError::Missing:
        *doc = NewRegDocument();  // nothing to keep
        return true;
    case InputError::NotRegular:
        *why = *target + ": not a regular file, so it is left as it is";
        return false;
    case InputError::TooBig:
        *why = *target + ": larger than 1 MiB, so it is left as it is";
        return false;
    case InputError::Unreadable:
        *why = *target + ": cannot be read: " + SystemMessage(file.SystemError());
        return false;
    }
    if (bytes.empty()) {
        *doc = NewRegDocument();
        return true;
    }
    if (!ParseRegDocument(bytes, doc)) {
        *why = *target +
               ": not a settings file (its first line is not \"Windows Registry Editor Version 5.00\"), so it is "
               "left as it is";
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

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
// Temporary files. A writer's temporary file is ".NAME.XXXXXX" beside the
// file NAME, and the writer holds an exclusive flock on it from before the
// name exists (an unnamed O_TMPFILE file, linked in once written) or, where
// the file system has no unnamed files, from right after creating it (and
// it checks that the name is still its file once locked). A file of that
// pattern that can be locked belongs to no live writer, so a writer removes
// every such file it can lock before it makes its own: a writer killed at
// any point leaves at most one file behind, which the next write removes.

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
    static std::mt19937_64 generator(std::random_device{}() ^ uint64_t(getpid()) << 32);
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

// Temporary file in the target's folder, fsync, rename over the target,
// fsync of the folder. On failure the temporary file is gone, the target is
// as it was, and *why says what failed.
bool ReplaceFile(const std::string& target, const std::string& bytes, bool keepMode, mode_t mode, std::string* why) {
    const std::string folder = FolderOf(target);
    const std::string base = BaseOf(target);
    if (!MakeFolders(folder)) {
        *why = target + ": cannot make the folder " + folder + ": " + SystemMessage(errno);
        return false;
    }
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        *why = target + ": cannot open the folder " + folder + ": " + SystemMessage(errno);
        return false;
    }
    RemoveStaleTemps(dir, base);
    int fd = -1;
    std::string temp;
    if (!CreateTemp(dir, base, &fd, &temp)) {
        *why = target + ": cannot make a temporary file in " + folder + ": " + SystemMessage(errno);
        close(dir);
        return false;
    }
    if (keepMode) fchmod(fd, mode & 0777);  // on failure it stays 0600, which is no worse
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    if (!ok) *why = target + ": cannot write the new file: " + SystemMessage(errno);
    if (ok && temp.empty() && !NameTemp(dir, fd, base, &temp)) {
        *why = target + ": cannot link the new file into " + folder + ": " + SystemMessage(errno);
        ok = false;
    }
    if (ok && renameat(dir, temp.c_str(), dir, base.c_str()) != 0) {
        *why = target + ": cannot replace the file: " + SystemMessage(errno);
        ok = false;
    }
    if (!ok && !temp.empty()) unlinkat(dir, temp.c_str(), 0);
    close(fd);  // the lock goes only now, when the name is gone
    if (ok) fsync(dir);  // the rename is done; a folder that cannot be synced changes nothing now
    close(dir);
    return ok;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::string();
    }
    return found->pw_dir;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string DefaultRegistryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/') {
        folder = WithoutTrailingSlashes(config);
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return std::string();
        folder = WithoutTrailingSlashes(home) + "/.config";
    }
    if (folder == "/") folder.clear();
    return folder + "/vitrelle/registry.reg";
}

RegistryFile::RegistryFile(std::string path) : path_(std::move(path)) {}

RegistryFile::~RegistryFile() {
    // Keys left open are stored as if closed.
    while (!keys_.empty()) CloseKey(keys_.begin()->first);
}

bool RegistryFile::Open(const char* path, bool create, shell::RegistryKey* key) {
    if (key == nullptr || !ValidRegKeyPath(path)) {
        lastError_ = path_ + ": not a key name: " + (path != nullptr ? path : "(none)");
        return false;
    }
    std::string target;
    mode_t mode = 0;
    RegDocument doc;
    // An unusable file holds no keys and is never rewritten.
    if (!ReadStore(path_, &target, &mode, &doc, &lastError_)) return false;
    Key opened;
    opened.path = path;
    if (RegKeyExists(doc, opened.path)) {
        opened.values = RegKeyValues(doc, opened.path);
    } else if (create) {
        opened.created = true;
    } else {
        lastError_ = target + ": no key HKEY_CURRENT_USER\\" + opened.path;
        return false;
    }
    if (nextKey_ == 0) ++nextKey_;  // 0 is never a key
    *key = nextKey_++;
    keys_[*key] = std::move(opened);
    return true;
}

bool RegistryFile::OpenKey(const char* path, shell::RegistryKey* key) { return Open(path, false, key); }

bool RegistryFile::CreateKey(const char* path, shell::RegistryKey* key) { return Open(path, true, key); }

bool RegistryFile::QueryValue(shell::RegistryKey key, const char* name, uint8_t* data, uint32_t* size) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) return false;
    const auto value = found->second.values.find(FoldRegName(name != nullptr ? name : ""));
    if (value == found->second.values.end()) return false;
    const std::vector<uint8_t>& bytes = value->second;
    if (size == nullptr) return data == nullptr;
    const uint32_t capacity = *size;
    *size = uint32_t(bytes.size());
    if (data == nullptr) return true;
    if (bytes.size() > capacity) return false;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return true;
}

bool RegistryFile::SetDword(shell::RegistryKey key, const char* name, uint32_t value) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) {
        lastError_ = path_ + ": a key that is not open";
        return false;
    }
    const std::string spelled = name != nullptr ? name : "";
    if (!ValidRegValueName(spelled.c_str())) {
        lastError_ = path_ + ": a value name with a line break";
        return false;
    }
    Key& open = found->second;
    const std::string folded = FoldRegName(spelled);
    open.values[folded] = DwordBytes(value);
    for (auto& change : open.changes) {
        if (FoldRegName(change.first) == folded) {
            change.second = value;
            return true;
        }
    }
    open.changes.emplace_back(spelled, value);
    return true;
}

bool RegistryFile::CloseKey(shell::RegistryKey key) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) {
        lastError_ = path_ + ": a key that is not open";
        return false;
    }
    const Key closing = std::move(found->second);
    keys_.erase(found);
    if (!closing.created && closing.changes.empty()) return true;
    return Commit(closing);
}

// Applies the key's changes to the file as it is now and stores it.
bool RegistryFile::Commit(const Key& key) {
    std::string target;
    mode_t mode = 0;
    RegDocument doc;
    if (!ReadStore(path_, &target, &mode, &doc, &lastError_)) return false;
    if (!ApplyDwordChanges(&doc, key.path, key.changes)) return true;  // nothing changes
    // mode is 0 when there was no file to take it from. A file that its
    // owner may not write was made read-only on purpose: it stays.
    if (mode != 0 && (mode & S_IWUSR) == 0) {
        lastError_ = target + ": the file is read-only, so it is left as it is";
        return false;
    }
    std::string bytes;
    if (!EncodeRegDocument(doc, &bytes)) {
        lastError_ = target + ": a name that a UTF-16 file cannot hold";
        return false;
    }
    if (bytes.size() > kMaxFileBytes) {  // it could never be read back
        lastError_ = target + ": the settings would make it larger than 1 MiB, so it is left as it is";
        return false;
    }
    return ReplaceFile(target, bytes, mode != 0, mode, &lastError_);
}

}  // namespace vitrelle::platform
