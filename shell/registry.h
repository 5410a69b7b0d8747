// The settings store as the shell uses it: keys under the current user's
// root, 32-bit values. The Windows backend is the registry itself; the Linux
// backend is a file in the registry editor's export format.
#pragma once

#include <cstdint>
#include <string>

namespace vitrelle::shell {

using RegistryKey = uintptr_t;

class Registry {
public:
    virtual ~Registry() = default;
    // Opens an existing key (path with '\' separators, below the user's root).
    virtual bool OpenKey(const char* path, RegistryKey* key) = 0;
    // Creates the key and any missing keys on its path, or opens it.
    virtual bool CreateKey(const char* path, RegistryKey* key) = 0;
    // Copies the value's bytes into `data`, whose capacity is *size; sets
    // *size to the value's length. Fails when the value is missing or longer
    // than the buffer.
    virtual bool QueryValue(RegistryKey key, const char* name, uint8_t* data, uint32_t* size) = 0;
    // Stores a 4-byte little-endian DWORD.
    virtual bool SetDword(RegistryKey key, const char* name, uint32_t value) = 0;
    // Closes the key; changes made through it are stored by then. False when
    // they could not be stored (the key is closed all the same).
    virtual bool CloseKey(RegistryKey key) = 0;
    // Why the last call that failed did, for a person: the file or key it
    // concerns and the cause. Empty when nothing has failed.
    virtual std::string LastError() const = 0;
};

}  // namespace vitrelle::shell
