// The folder walk on POSIX: openat and fdopendir under the folder's own
// descriptor, so that a name's meaning cannot change between the check and
// the open; O_NONBLOCK and O_DIRECTORY keep a FIFO from ever blocking.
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

class Walk {
public:
    Walk(const FolderWalkLimits& limits, FolderWalkVisitor& visitor, FolderWalkResult& result)
        : limits_(limits), visitor_(visitor), result_(result) {}

    // Lists the open folder `fd` (taken over and closed), then its subfolders.
    void Folder(int fd, const std::string& path, int depth) {
        DIR* dir = fdopendir(fd);
        if (dir == nullptr) {
            close(fd);
            ++result_.unreadableFolders;
            return;
        }
        while (!Stopped()) {
            errno = 0;
            const dirent* entry = readdir(dir);
            if (entry == nullptr) break;
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (++result_.entries > limits_.maxEntries) {
                result_.stoppedAtEntryLimit = true;
                break;
            }
            if (name[0] == '.') continue;
            Entry(dirfd(dir), path, name, entry->d_type, depth);
        }
        closedir(dir);
    }

    bool Stopped() {
        if (result_.stoppedAtEntryLimit || result_.cancelled) return true;
        if (visitor_.Cancelled()) result_.cancelled = true;
        return result_.cancelled;
    }

    // Opens `name` as a folder not seen before: its descriptor; -1 when it
    // was seen before (a link back up, or a second link to it), or with
    // errno set when it cannot be opened.
    int OpenNewFolder(int parent, const char* name) {
        const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            const int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
        if (!seen_.insert({info.st_dev, info.st_ino}).second) {
            close(fd);
            errno = 0;
            return -1;
        }
        return fd;
    }

private:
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
                return;
            }
            const int fd = OpenNewFolder(parentFd, name.c_str());
            if (fd >= 0) {
                Folder(fd, path + '/', depth + 1);
            } else if (errno != 0) {
                ++result_.unreadableFolders;
            }
        }
    }

    const FolderWalkLimits& limits_;
    FolderWalkVisitor& visitor_;
    FolderWalkResult& result_;
    std::set<FolderId> seen_;
};

}  // namespace

FolderWalkResult WalkFolder(const std::string& root, const FolderWalkLimits& limits, FolderWalkVisitor& visitor) {
    FolderWalkResult result;
    Walk walk(limits, visitor, result);
    const int fd = walk.OpenNewFolder(AT_FDCWD, root.empty() ? "." : root.c_str());
    if (fd < 0) {
        result.rootError = errno;
        return result;
    }
    result.rootOpened = true;
    std::string prefix = root;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    walk.Folder(fd, prefix, 0);
    return result;
}

}  // namespace vitrelle::system
