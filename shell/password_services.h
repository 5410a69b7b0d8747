// What the saver's password calls need from the system: the platform family,
// and the password libraries with their two entry points. On Windows the real
// ones (backends/win32/win32_shell_platform.h); on Linux NoPasswordServices.
#pragma once

#include <cstdint>

#include "shell/types.h"

namespace vitrelle::shell {

using LibraryHandle = uintptr_t;

class PasswordServices {
public:
    virtual ~PasswordServices() = default;

    virtual bool IsNtFamily() = 0;  // the family that never asks for a password itself
    virtual LibraryHandle LoadSystemLibrary(const char* name) = 0;  // 0 when it cannot
    virtual void* GetProcAddress(LibraryHandle library, const char* name) = 0;
    virtual void FreeLibrary(LibraryHandle library) = 0;
    virtual int CallVerifyScreenSavePwd(void* proc, WindowHandle parent) = 0;
    virtual void CallPwdChangePassword(void* proc, const char* provider, WindowHandle parent) = 0;
};

// Linux: the session's own screen locker guards the desktop, so the saver
// behaves as on the family that never asks for a password itself, and there
// is no password library to change a password with.
class NoPasswordServices : public PasswordServices {
public:
    bool IsNtFamily() override { return true; }
    LibraryHandle LoadSystemLibrary(const char*) override { return 0; }
    void* GetProcAddress(LibraryHandle, const char*) override { return nullptr; }
    void FreeLibrary(LibraryHandle) override {}
    int CallVerifyScreenSavePwd(void*, WindowHandle) override { return 1; }
    void CallPwdChangePassword(void*, const char*, WindowHandle) override {}
};

}  // namespace vitrelle::shell
