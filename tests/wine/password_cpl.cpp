// A stand-in for the system's screen-saver password library: its
// VerifyScreenSavePwd answers from C:\vitrelle-test\answer.txt ("1": the
// password was right) and appends one line per call to
// C:\vitrelle-test\calls.log: this library's own path, then the window
// class of the parent it was handed.
#include <windows.h>

#include <cstdio>

namespace {

HMODULE self = nullptr;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND parent) {
    char path[MAX_PATH] = "?";
    GetModuleFileNameA(self, path, sizeof(path));
    char parentClass[64] = "none";
    if (parent != nullptr && !GetClassNameA(parent, parentClass, sizeof(parentClass))) lstrcpyA(parentClass, "invalid");
    if (FILE* log = std::fopen("C:\\vitrelle-test\\calls.log", "a")) {
        std::fprintf(log, "%s|%s\n", path, parentClass);
        std::fclose(log);
    }
    int answer = 0;
    if (FILE* in = std::fopen("C:\\vitrelle-test\\answer.txt", "r")) {
        answer = std::fgetc(in) == '1';
        std::fclose(in);
    }
    return answer ? TRUE : FALSE;
}
