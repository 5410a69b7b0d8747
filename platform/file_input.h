// Reading a file that may be hostile: opening never blocks, and anything that
// is not a regular file (FIFO, device, directory, socket) is refused before a
// byte is read. The size comes from the open file itself, as 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vitrelle::platform {

class InputFile {
public:
    InputFile() = default;
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the path is missing, unreadable or not a regular file.
    bool Open(const char* path);
    // Bytes in the file when it was opened.
    uint64_t Size() const { return size_; }
    // Reads up to `count` bytes, retrying short and interrupted reads; fewer
    // only at the end of the file or on a read error.
    size_t Read(void* destination, size_t count);
    void Close();

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    uint64_t size_ = 0;
};

}  // namespace vitrelle::platform
