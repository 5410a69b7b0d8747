// The shell's settings store on Windows: the registry under
// HKEY_CURRENT_USER, opened with full access.
#pragma once

#include <map>
#include <string>

#include "shell/registry.h"

namespace vitrelle::win32 {

class Win32Registry : public shell::Registry {
public:
    bool OpenKey(const char* path, shell::RegistryKey* key) override;
    bool CreateKey(const char* path, shell::RegistryKey* key) override;
    bool QueryValue(shell::RegistryKey key, const char* name, uint8_t* data, uint32_t* size) override;
    bool SetDword(shell::RegistryKey key, const char* name, uint32_t value) override;
    bool CloseKey(shell::RegistryKey key) override;
    // "HKEY_CURRENT_USER\<key>: <the system's message>".
    std::string LastError() const override { return lastError_; }

private:
    void Fail(const std::string& path, long status);

    std::map<shell::RegistryKey, std::string> paths_;  // of the open keys
    std::string lastError_;
};

}  // namespace vitrelle::win32
