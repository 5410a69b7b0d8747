// RegistryFile: the registry as a file in the registry editor's export
// format. See registry_file.h for what is read, what is written and what is
// refused, and registry_text.h for the text itself.
#include "platform/registry_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/registry_text.h"

namespace vitrelle::platform {

namespace {

enum class ReadResult { Missing, Usable, Unusable };

// ---------------------------------------------------------------------------
// Files.

// The bytes of a regular file of at most the cap, never blocking and never
// reading anything else.
ReadResult ReadFileBytes(const std::string& path, std::string* bytes, mode_t* mode) {
    if (path.empty()) return ReadResult::Unusable;
    struct stat info;
    // Devices are never opened: opening some has effects of its own.
    if (stat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unusable;
    }
    if (!S_ISREG(info.st_mode) || uint64_t(info.st_size) > RegistryFile::kMaxFileBytes) return ReadResult::Unusable;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unusable;
    // The descriptor decides: the path may have been swapped since the stat.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        uint64_t(info.st_size) > RegistryFile::kMaxFileBytes) {
        close(fd);
        return ReadResult::Unusable;
    }
    *mode = info.st_mode;
    // Up to one byte past the cap, in case the file grew since the fstat.
    bytes->assign(RegistryFile::kMaxFileBytes + 1, '\0');
    size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t n = read(fd, &(*bytes)[done], bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return ReadResult::Unusable;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    close(fd);
    if (done > RegistryFile::kMaxFileBytes) return ReadResult::Unusable;
    bytes->resize(done);
    return ReadResult::Usable;
}

// The file the path finally names: the path itself, or for a symlink the
// target it resolves to. False for a link that dangles or loops.
bool ResolveTarget(const std::string& path, std::string* target) {
    struct stat info;
    if (path.empty()) return false;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        *target = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return false;
    *target = resolved;
    return true;
}

// What the store's path holds now: the file it finally names, that file's
// mode (0 when there is none) and its text, a header only for a missing or
// empty file. False when the link dangles or loops, or the file is unusable
// (unreadable, not regular, too big, malformed).
bool ReadStore(const std::string& path, std::string* target, mode_t* mode, RegDocument* doc) {
    *mode = 0;
    if (!ResolveTarget(path, target)) return false;
    std::string bytes;
    const ReadResult result = ReadFileBytes(*target, &bytes, mode);
    if (result == ReadResult::Unusable) return false;
    if (result == ReadResult::Missing || bytes.empty()) {  // nothing to keep
        *doc = NewRegDocument();
        return true;
    }
    return ParseRegDocument(bytes, doc);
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

// mkdir -p with mode 0700 for the folders that are missing.
bool MakeFolders(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    if (errno != ENOENT) return false;
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) return false;
    if (mkdir(folder.c_str(), 0700) == 0) return true;
    return errno == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Temporary file in the target's folder, fsync, rename over the target,
// fsync of the folder. On failure the temporary file is gone and the target
// is as it was.
bool ReplaceFile(const std::string& target, const std::string& bytes, bool keepMode, mode_t mode) {
    const std::string folder = FolderOf(target);
    if (!MakeFolders(folder)) return false;
    std::string temp = folder + "/." + BaseOf(target) + ".XXXXXX";
    const int fd = mkostemp(&temp[0], O_CLOEXEC);  // mode 0600
    if (fd < 0) return false;
    if (keepMode) fchmod(fd, mode & 0777);  // on failure it stays 0600, which is no worse
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // The rename is done; a folder that cannot be synced changes nothing now.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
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
    if (key == nullptr || !ValidRegKeyPath(path)) return false;
    std::string target;
    mode_t mode = 0;
    RegDocument doc;
    // An unusable file holds no keys and is never rewritten.
    if (!ReadStore(path_, &target, &mode, &doc)) return false;
    Key opened;
    opened.path = path;
    if (RegKeyExists(doc, opened.path)) {
        opened.values = RegKeyValues(doc, opened.path);
    } else if (create) {
        opened.created = true;
    } else {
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
    if (found == keys_.end()) return false;
    const std::string spelled = name != nullptr ? name : "";
    if (!ValidRegValueName(spelled.c_str())) return false;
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

void RegistryFile::CloseKey(shell::RegistryKey key) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) return;
    const Key closing = std::move(found->second);
    keys_.erase(found);
    if (closing.created || !closing.changes.empty()) Commit(closing);
}

// Applies the key's changes to the file as it is now and stores it.
bool RegistryFile::Commit(const Key& key) {
    std::string target;
    mode_t mode = 0;
    RegDocument doc;
    if (!ReadStore(path_, &target, &mode, &doc)) return false;
    if (!ApplyDwordChanges(&doc, key.path, key.changes)) return true;  // nothing changes
    const std::string bytes = SerializeRegDocument(doc);
    if (bytes.size() > kMaxFileBytes) return false;  // it could never be read back
    // mode is 0 when there was no file to take it from.
    return ReplaceFile(target, bytes, mode != 0, mode);
}

}  // namespace vitrelle::platform
