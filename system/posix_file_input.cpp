// InputFile on POSIX: stat, then open with O_NONBLOCK (a FIFO or a device
// swapped in after the stat still cannot block the open), then fstat on the
// descriptor, which decides.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/file_input.h"

namespace vitrelle::system {

namespace {

InputError FromErrno(int error) {
    if (error == ENOENT || error == ENOTDIR) return InputError::Missing;
    if (error == ELOOP) return InputError::NotRegular;
    return InputError::Unreadable;
}

}  // namespace

bool InputFile::Open(const char* path) {
    Close();
    struct stat info;
    // Devices are never opened: opening some has effects of its own.
    if (stat(path, &info) != 0) {
        systemError_ = errno;
        error_ = FromErrno(systemError_);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error_ = InputError::NotRegular;
        return false;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        systemError_ = errno;
        error_ = FromErrno(systemError_);
        return false;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        error_ = InputError::NotRegular;
        close(fd);
        return false;
    }
    // A regular file reads as usual from here on.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    size_ = uint64_t(info.st_size);
    mode_ = uint32_t(info.st_mode);
    modifiedSeconds_ = int64_t(info.st_mtim.tv_sec);
    return true;
}

size_t InputFile::Read(void* destination, size_t count) {
    if (fd_ < 0) return 0;
    char* out = static_cast<char*>(destination);
    size_t done = 0;
    while (done < count) {
        // Linux moves at most about 2 GiB per call.
        const size_t chunk = count - done < (size_t(1) << 30) ? count - done : size_t(1) << 30;
        const ssize_t n = read(fd_, out + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            systemError_ = errno;
            error_ = InputError::Unreadable;
        }
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

void InputFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    size_ = 0;
    mode_ = 0;
    modifiedSeconds_ = 0;
    error_ = InputError::None;
    systemError_ = 0;
}

}  // namespace vitrelle::system
