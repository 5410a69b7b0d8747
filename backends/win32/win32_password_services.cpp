// PasswordServices on the real Win32 API (kernel32, the password libraries).
#include "backends/win32/win32_password_services.h"

#include <cstring>
#include <string>

namespace vitrelle::win32 {
namespace {

// Tells whether Windows is of the NT family, and loads libraries from the system directory to call
// functions in them through untyped pointers. A caller gets a library handle, then a function's
// address, passes that to the Call method with the matching signature, and frees the library last,
// since the address is valid only while the library is loaded.
HWND Hwnd(shell::WindowHandle window) { return reinterpret_cast<HWND>(window); }

using VerifyScreenSavePwdProc = BOOL(WINAPI*)(HWND);
using PwdChangePasswordProc = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);

}  // namespace

HMODULE LoadFromSystemDirectory(const char* name) {
    // Only a bare file name passes: a separator or drive colon, as in "..\x.dll" or "c:x.dll",
    // could lead out of the system directory.
    if (name == nullptr || *name == '\0' || std::strpbrk(name, "\\/:") != nullptr) return nullptr;
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    // When the buffer is too small, the returned length is the size needed, so folder then holds
    // no usable path.
    if (length == 0 || length >= sizeof(folder)) return nullptr;
    std::string path(folder, length);
    if (path.back() != '\\') path += '\\';
    path += name;
    // A full path is never searched for; LOAD_WITH_ALTERED_SEARCH_PATH makes
    // the library's own imports resolve from its folder (the system's) too.
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool Win32PasswordServices::IsNtFamily() {
    OSVERSIONINFOA info;
    std::memset(&info, 0, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    // A failed query proves nothing: keep asking for the password.
    if (!GetVersionExA(&info)) return false;
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

shell::LibraryHandle Win32PasswordServices::LoadSystemLibrary(const char* name) {
    return reinterpret_cast<shell::LibraryHandle>(LoadFromSystemDirectory(name));
}

void* Win32PasswordServices::GetProcAddress(shell::LibraryHandle library, const char* name) {
    const FARPROC proc = ::GetProcAddress(reinterpret_cast<HMODULE>(library), name);
    void* result = nullptr;
    static_assert(sizeof(proc) == sizeof(result), "function and data pointers differ in size");
    // Copies the pointer's bits, as C++ does not guarantee a cast between function and data
    // pointers; the Call methods copy them back.
    std::memcpy(&result, &proc, sizeof(result));
    return result;
}

void Win32PasswordServices::FreeLibrary(shell::LibraryHandle library) { ::FreeLibrary(reinterpret_cast<HMODULE>(library)); }

int Win32PasswordServices::CallVerifyScreenSavePwd(void* proc, shell::WindowHandle parent) {
    VerifyScreenSavePwdProc verify = nullptr;
    std::memcpy(&verify, &proc, sizeof(verify));
    return verify(Hwnd(parent));
}

void Win32PasswordServices::CallPwdChangePassword(void* proc, const char* provider, shell::WindowHandle parent) {
    PwdChangePasswordProc change = nullptr;
    std::memcpy(&change, &proc, sizeof(change));
    change(provider, Hwnd(parent), 0, nullptr);
}

}  // namespace vitrelle::win32
