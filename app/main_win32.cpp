// The Windows entry point: the backend on the module instance, then the whole
// command line from GetCommandLineA and the run order of one start. Exit code 0.
#include <windows.h>

#include "app/scope_engine_renderer.h"
#include "backends/win32/win32_dialog.h"
#include "backends/win32/win32_password_services.h"
#include "backends/win32/win32_registry.h"
#include "backends/win32/win32_shell_platform.h"
#include "shell/run_shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    using namespace vitrelle;
    win32::Win32ShellPlatform windows(instance);
    win32::Win32PasswordServices passwords;
    win32::Win32Registry registry;
    shell::ShellActions actions;
    actions.foregroundWindow = [] { return reinterpret_cast<shell::WindowHandle>(GetForegroundWindow()); };
    actions.runConfigDialog = [instance](shell::WindowHandle owner) { win32::RunConfigDialog(instance, owner); };
    actions.createEngine = &app::CreateScopeEngine;
    shell::RunShell(GetCommandLineA(), showCommand, windows, passwords, registry, actions);
    return 0;
}
