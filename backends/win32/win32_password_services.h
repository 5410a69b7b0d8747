// The password services on Windows: the version test and the password
// libraries, loaded from the system directory only.
#pragma once

#include <windows.h>

#include "shell/password_services.h"

namespace vitrelle::win32 {

// Loads a library from the system directory only, by its full path, so that
// a copy planted in the current folder or the program's folder is never
// used. 0 when the name holds a path or the file is not there.
HMODULE LoadFromSystemDirectory(const char* name);

// The version test and the password libraries, loaded from the system
// directory only.
class Win32PasswordServices : public shell::PasswordServices {
public:
    bool IsNtFamily() override;
    shell::LibraryHandle LoadSystemLibrary(const char* name) override;
    void* GetProcAddress(shell::LibraryHandle library, const char* name) override;
    void FreeLibrary(shell::LibraryHandle library) override;
    int CallVerifyScreenSavePwd(void* proc, shell::WindowHandle parent) override;
    void CallPwdChangePassword(void* proc, const char* provider, shell::WindowHandle parent) override;
};

}  // namespace vitrelle::win32
