// The shell's settings store on Windows: the registry under
// HKEY_CURRENT_USER, opened with full access.
#pragma once

#include "shell/registry.h"

namespace vitrelle::platform {

class Win32Registry : public shell::Registry {
public:
    bool OpenKey(const char* path, shell::RegistryKey* key) override;
    bool CreateKey(const char* path, shell::RegistryKey* key) override;
    bool QueryValue(shell::RegistryKey key, const char* name, uint8_t* data, uint32_t* size) override;
    bool SetDword(shell::RegistryKey key, const char* name, uint32_t value) override;
    void CloseKey(shell::RegistryKey key) override;
};

}  // namespace vitrelle::platform
