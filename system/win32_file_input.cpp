// InputFile on Windows: the attributes first (directories and devices such as
// CON are refused unopened), then CreateFileA, GetFileType (only disk files)
// and the 64-bit size from GetFileSizeEx.
#include <windows.h>

#include "system/file_input.h"

namespace vitrelle::system {

// Opens a disk file for sequential reading and keeps its handle, size and last error in the
// object. Open starts with Close, so nothing of an earlier file survives a failed attempt, and it
// stores the handle only after the last check. Read works on that handle. Close also clears the
// error, so a caller has to look at the error before the next Open or Close.
bool InputFile::Open(const char* path) {
    Close();
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        systemError_ = int(GetLastError());
        error_ = systemError_ == ERROR_FILE_NOT_FOUND || systemError_ == ERROR_PATH_NOT_FOUND ? InputError::Missing
                                                                                               : InputError::Unreadable;
        return false;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        error_ = InputError::NotRegular;
        return false;
    }
    // Other programs may read the file while it is open here, but an open for writing fails until
    // Close.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        systemError_ = int(GetLastError());
        error_ = systemError_ == ERROR_FILE_NOT_FOUND || systemError_ == ERROR_PATH_NOT_FOUND ? InputError::Missing
                                                                                               : InputError::Unreadable;
        return false;
    }
    LARGE_INTEGER size;
    // handle_ is not set yet, so Close would not release this handle; the refusal closes it
    // itself.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) || size.QuadPart < 0) {
        error_ = InputError::NotRegular;
        CloseHandle(handle);
        return false;
    }
    handle_ = handle;
    size_ = uint64_t(size.QuadPart);
    return true;
}

// A count below the one asked for means the end of the file or a failed read, and only error_
// tells them apart. Bytes read before a failure still count.
size_t InputFile::Read(void* destination, size_t count) {
    if (handle_ == nullptr) return 0;
    char* out = static_cast<char*>(destination);
    size_t done = 0;
    while (done < count) {
        // ReadFile takes a 32-bit count.
        const DWORD chunk = DWORD(count - done < (size_t(1) << 30) ? count - done : size_t(1) << 30);
        DWORD n = 0;
        if (!ReadFile(static_cast<HANDLE>(handle_), out + done, chunk, &n, nullptr)) {
            systemError_ = int(GetLastError());
            error_ = InputError::Unreadable;
            break;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

void InputFile::Close() {
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    size_ = 0;
    error_ = InputError::None;
    systemError_ = 0;
}

}  // namespace vitrelle::system
