// Reading a file that may be hostile: opening never blocks, and anything that
// is not a regular file (FIFO, device, directory, socket) is refused before a
// byte is read. The size comes from the open file itself, as 64 bits. The
// photos' decoders, the Linux settings store and the ~/.xscreensaver writer
// read through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vitrelle::system {

// Why the last Open or read failed.
enum class InputError {
    None,
    Missing,     // no such file (or a folder on the path is missing)
    NotRegular,  // a FIFO, device, directory, socket, or a link that loops
    TooBig,      // ReadAll: the file holds more than the limit
    Unreadable,  // permission denied, an I/O error, ...
};

class InputFile {
public:
    InputFile() = default;
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the path is missing, unreadable or not a regular file;
    // Error() then says which.
    bool Open(const char* path);
    // Bytes in the file when it was opened.
    uint64_t Size() const { return size_; }
    // The file's mode bits (type and permissions) on POSIX; 0 on Windows.
    uint32_t Mode() const { return mode_; }
    // Its modification time in whole seconds since the epoch on POSIX; 0 on
    // Windows.
    int64_t ModifiedSeconds() const { return modifiedSeconds_; }
    // Reads up to `count` bytes, retrying short and interrupted reads; fewer
    // only at the end of the file or on a read error (Error() is then
    // Unreadable).
    size_t Read(void* destination, size_t count);
    // Everything the file holds from here to its end, when that is at most
    // `limit` bytes: the buffer follows the size, not the limit, and grows
    // only if the file grew since it was opened. False (TooBig or
    // Unreadable) otherwise; *bytes then means nothing.
    bool ReadAll(size_t limit, std::string* bytes);
    void Close();

    InputError Error() const { return error_; }
    // The system's error number for the failure (errno on POSIX, the
    // GetLastError code on Windows); 0 when there is none.
    int SystemError() const { return systemError_; }

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    uint64_t size_ = 0;
    uint32_t mode_ = 0;
    int64_t modifiedSeconds_ = 0;
    InputError error_ = InputError::None;
    int systemError_ = 0;
};

}  // namespace vitrelle::system
