// A FUSE file system whose root folder opens but never lists, as a hung
// network share does: the saver's picture search waits in getdents64 for
// ever. Usage: vitrelle_blocking_fuse MOUNTPOINT (stays in the foreground;
// the test aborts its connection when done).
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int GetAttr(const char* path, struct stat* st, struct fuse_file_info*) {
    if (std::strcmp(path, "/") != 0) return -ENOENT;
    std::memset(st, 0, sizeof *st);
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
}

int OpenDir(const char*, struct fuse_file_info*) { return 0; }

// Never answers: only an abort of the connection ends the wait.
int ReadDir(const char*, void*, fuse_fill_dir_t, off_t, struct fuse_file_info*, enum fuse_readdir_flags) {
    for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    struct fuse_operations operations {};
    operations.getattr = &GetAttr;
    operations.opendir = &OpenDir;
    operations.readdir = &ReadDir;
    char* args[] = {argv[0], const_cast<char*>("-f"), argv[1], nullptr};
    return fuse_main(3, args, &operations, nullptr);
}
