// shell::Registry on advapi32: RegOpenKeyExA, RegCreateKeyExA,
// RegQueryValueExA, RegSetValueExA and RegCloseKey.
#include "platform/win32_registry.h"

#include <windows.h>

namespace vitrelle::platform {
namespace {

HKEY Hkey(shell::RegistryKey key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

// Asking for KEY_ALL_ACCESS means the open fails when the user lacks even one right, though
// reading alone might be allowed. *key is written only on success, and the caller then owes a
// CloseKey.
bool Win32Registry::OpenKey(const char* path, shell::RegistryKey* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return false;
    *key = reinterpret_cast<shell::RegistryKey>(opened);
    return true;
}

// An existing key is opened with its values intact. The disposition pointer is null, so the caller
// cannot tell which case it got.
bool Win32Registry::CreateKey(const char* path, shell::RegistryKey* key) {
    HKEY created = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &created, nullptr) != ERROR_SUCCESS)
        return false;
    *key = reinterpret_cast<shell::RegistryKey>(created);
    return true;
}

// *size goes in as the capacity of data and comes out as the byte count. When the buffer is too
// small the result is false, yet *size then holds the size needed.
bool Win32Registry::QueryValue(shell::RegistryKey key, const char* name, uint8_t* data, uint32_t* size) {
    DWORD length = *size;
    const LONG result = RegQueryValueExA(Hkey(key), name, nullptr, nullptr, data, &length);
    *size = length;
    return result == ERROR_SUCCESS;
}

// Lowest byte first, as REG_DWORD is stored: 0x01020304 becomes 04 03 02 01.
bool Win32Registry::SetDword(shell::RegistryKey key, const char* name, uint32_t value) {
    const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    return RegSetValueExA(Hkey(key), name, 0, REG_DWORD, bytes, sizeof(bytes)) == ERROR_SUCCESS;
}

void Win32Registry::CloseKey(shell::RegistryKey key) { RegCloseKey(Hkey(key)); }

}  // namespace vitrelle::platform
