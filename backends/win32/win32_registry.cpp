// shell::Registry on advapi32: RegOpenKeyExA, RegCreateKeyExA,
// RegQueryValueExA, RegSetValueExA and RegCloseKey. A failure keeps the key
// path and the system's message for LastError.
#include "backends/win32/win32_registry.h"

#include <windows.h>

namespace vitrelle::win32 {
namespace {

// Reads and writes values of keys below HKEY_CURRENT_USER through handles that OpenKey or
// CreateKey give out and CloseKey takes back. Both record the path under the new handle, because a
// handle alone does not tell it and a failed write or close needs it for the error text. A failed
// query leaves lastError_ as it was, and no success clears it.
HKEY Hkey(shell::RegistryKey key) { return reinterpret_cast<HKEY>(key); }

// The system's text for a status code, without its line end.
std::string SystemMessage(long status) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        DWORD(status), 0, text, sizeof(text), nullptr);
    // If the system has no text, length is 0 and the status number stands in below, as in "error
    // 5".
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (message.empty()) message = "error " + std::to_string(status);
    return message;
}

}  // namespace

void Win32Registry::Fail(const std::string& path, long status) {
    lastError_ = "HKEY_CURRENT_USER\\" + path + ": " + SystemMessage(status);
}

bool Win32Registry::OpenKey(const char* path, shell::RegistryKey* key) {
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &opened);
    if (status != ERROR_SUCCESS) {
        Fail(path, status);
        return false;
    }
    *key = reinterpret_cast<shell::RegistryKey>(opened);
    paths_[*key] = path;
    return true;
}

bool Win32Registry::CreateKey(const char* path, shell::RegistryKey* key) {
    HKEY created = nullptr;
    // Also opens a key that exists already, and creates missing parents on the way, where OpenKey
    // fails.
    const LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                        nullptr, &created, nullptr);
    if (status != ERROR_SUCCESS) {
        Fail(path, status);
        return false;
    }
    *key = reinterpret_cast<shell::RegistryKey>(created);
    paths_[*key] = path;
    return true;
}

bool Win32Registry::QueryValue(shell::RegistryKey key, const char* name, uint8_t* data, uint32_t* size) {
    // Goes in as the buffer's capacity and comes back as the value's size, even when the buffer
    // was too small and the result is false.
    DWORD length = *size;
    const LONG result = RegQueryValueExA(Hkey(key), name, nullptr, nullptr, data, &length);
    *size = length;
    return result == ERROR_SUCCESS;
}

bool Win32Registry::SetDword(shell::RegistryKey key, const char* name, uint32_t value) {
    // Low byte first, as REG_DWORD is stored: 0x12345678 becomes 78 56 34 12.
    const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    const LONG status = RegSetValueExA(Hkey(key), name, 0, REG_DWORD, bytes, sizeof(bytes));
    if (status != ERROR_SUCCESS) {
        Fail(paths_[key] + " (value " + name + ")", status);
        return false;
    }
    return true;
}

bool Win32Registry::CloseKey(shell::RegistryKey key) {
    const LONG status = RegCloseKey(Hkey(key));
    // Copied before the erase because Fail still needs it; the entry goes even if closing failed.
    const std::string path = paths_[key];
    paths_.erase(key);
    if (status != ERROR_SUCCESS) {
        Fail(path, status);
        return false;
    }
    return true;
}

}  // namespace vitrelle::win32
