// The folder walk on POSIX: openat and fdopendir under the folder's own
// descriptor, so that a name's meaning cannot change between the check and
// the open; O_NONBLOCK and O_DIRECTORY keep a FIFO from ever blocking.
// Folders are known by device and inode: those walked, and those that hold
// the root (found by ".." from it, and by the root's path), which a link
// inside the tree must not lead back into.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

#include "system/folder_walk.h"

namespace vitrelle::system {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

// Folders above the root are at most this many, whatever ".." does.
constexpr int kMaxHolders = 4096;

enum class Opened { New, HoldsRoot, SeenBefore, Failed };

class Walk {
public:
    Walk(const FolderWalkLimits& limits, FolderWalkVisitor& visitor, FolderWalkResult& result)
        : limits_(limits), visitor_(visitor), result_(result) {}

    // Lists the open folder `fd` (taken over and closed), then its subfolders.
    void Folder(int fd, const std::string& path, int depth) {
        DIR* dir = fdopendir(fd);
        if (dir == nullptr) {
            const int error = errno;
            close(fd);
            Unreadable(path, error);
            return;
        }
        while (!Stopped()) {
            errno = 0;
            const dirent* entry = readdir(dir);
            if (entry == nullptr) {
                if (errno != 0) Unreadable(path, errno);
                break;
            }
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (++result_.entries > limits_.maxEntries) {
                result_.stoppedAtEntryLimit = true;
                break;
            }
            if (name[0] == '.') {
                visitor_.Skipped(path + name, name, WalkSkip::Hidden, 0);
                continue;
            }
            Entry(dirfd(dir), path, name, entry->d_type, depth);
        }
        closedir(dir);
    }

    bool Stopped() {
        if (result_.stoppedAtEntryLimit || result_.cancelled) return true;
        if (visitor_.Cancelled()) result_.cancelled = true;
        return result_.cancelled;
    }

    // Opens `name` under `parent` as a folder: *fd is its descriptor when
    // it is new to the walk; errno is set when it cannot be opened.
    Opened OpenFolder(int parent, const char* name, int* fd) {
        *fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (*fd < 0) return Opened::Failed;
        struct stat info {};
        if (fstat(*fd, &info) != 0) {
            const int error = errno;
            close(*fd);
            errno = error;
            return Opened::Failed;
        }
        const FolderId id{info.st_dev, info.st_ino};
        Opened opened = Opened::New;
        if (holders_.count(id) != 0) {
            opened = Opened::HoldsRoot;
        } else if (!seen_.insert(id).second) {
            opened = Opened::SeenBefore;
        }
        if (opened != Opened::New) close(*fd);
        return opened;
    }

    // The root and every folder that holds it: up from the open root by
    // "..", and each folder its path names on the way down (a link on that
    // way holds the root too, though ".." does not pass it).
    void NoteHolders(int rootFd, const std::string& root) {
        struct stat info {};
        if (fstat(rootFd, &info) != 0) return;
        holders_.insert({info.st_dev, info.st_ino});
        int fd = rootFd;
        for (int up = 0; up < kMaxHolders; ++up) {
            const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
            if (fd != rootFd) close(fd);
            if (parent < 0) {
                fd = rootFd;
                break;
            }
            fd = parent;
            if (fstat(fd, &info) != 0 || !holders_.insert({info.st_dev, info.st_ino}).second) break;
        }
        if (fd != rootFd) close(fd);
        for (size_t slash = root.find('/', 1); slash != std::string::npos; slash = root.find('/', slash + 1)) {
            if (stat(root.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                holders_.insert({info.st_dev, info.st_ino});
        }
        if (root.size() > 1 && root[0] == '/' && stat("/", &info) == 0) holders_.insert({info.st_dev, info.st_ino});
    }

private:
    void Unreadable(const std::string& path, int error) {
        ++result_.unreadableFolders;
        std::string folder = path;
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        const size_t slash = folder.rfind('/');
        visitor_.Skipped(folder, slash == std::string::npos ? folder : folder.substr(slash + 1), WalkSkip::Unreadable,
                         error);
    }

    void Entry(int parentFd, const std::string& folder, const std::string& name, unsigned char type, int depth) {
        const std::string path = folder + name;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            // The type of what a link names, or of an entry the folder's
            // file system does not type; a dangling link stays a file.
            struct stat info {};
            if (fstatat(parentFd, name.c_str(), &info, 0) != 0) {
                type = DT_REG;
            } else {
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
            }
        }
        if (type == DT_REG) {
            visitor_.File(path, name);
        } else if (type == DT_DIR) {
            if (depth >= limits_.maxDepth) {
                result_.stoppedAtDepth = true;
                visitor_.Skipped(path, name, WalkSkip::TooDeep, 0);
                return;
            }
            int fd = -1;
            switch (OpenFolder(parentFd, name.c_str(), &fd)) {
                case Opened::New:
                    Folder(fd, path + '/', depth + 1);
                    break;
                case Opened::HoldsRoot:
                    visitor_.Skipped(path, name, WalkSkip::HoldsRoot, 0);
                    break;
                case Opened::SeenBefore:
                    visitor_.Skipped(path, name, WalkSkip::SeenBefore, 0);
                    break;
                case Opened::Failed:
                    ++result_.unreadableFolders;
                    visitor_.Skipped(path, name, WalkSkip::Unreadable, errno);
                    break;
            }
        } else {
            visitor_.Skipped(path, name, WalkSkip::NotAFile, 0);
        }
    }

    const FolderWalkLimits& limits_;
    FolderWalkVisitor& visitor_;
    FolderWalkResult& result_;
    std::set<FolderId> seen_;
    std::set<FolderId> holders_;
};

}  // namespace

FolderWalkResult WalkFolder(const std::string& root, const FolderWalkLimits& limits, FolderWalkVisitor& visitor) {
    FolderWalkResult result;
    Walk walk(limits, visitor, result);
    int fd = -1;
    if (walk.OpenFolder(AT_FDCWD, root.empty() ? "." : root.c_str(), &fd) != Opened::New) {
        result.rootError = errno;
        return result;
    }
    result.rootOpened = true;
    walk.NoteHolders(fd, root);
    visitor.RootOpened();
    std::string prefix = root;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    walk.Folder(fd, prefix, 0);
    return result;
}

}  // namespace vitrelle::system
