/*
 * Carries one start from command line to exit code through the process-wide shell state, which the
 * window and password code read instead of taking it as parameters. The state is filled first,
 * then the settings record, and only then does the mode's action run.
 */
#include "shell/run_shell.h"

#include <memory>

#include "shell/saver_settings.h"
#include "shell/saver_window.h"
#include "shell/shell_state.h"
#include "shell/window_proc.h"

namespace vitrelle::shell {

int RunShell(const char* commandLine, int showCommand, ShellPlatform& platform, PasswordServices& passwords,
             Registry& registry, const ShellActions& actions) {
    ShellState& shell = Shell();
    const CommandLine parsed = ParseCommandLine(commandLine, actions.foregroundWindow);
    shell.runMode = parsed.mode;
    // The state outlives a run: in a mode that opens no window, a failure left from an earlier run
    // would turn this exit code into 1.
    shell.failure = nullptr;
    shell.platform = &platform;
    shell.passwords = &passwords;
    shell.registry = &registry;
    shell.frameDelayMicroseconds = actions.frameDelayMicroseconds;

    auto settings = std::make_unique<SaverSettings>();
    shell.settings = settings.get();
    settings->ReadSystemSettings(registry);
    settings->ReadOwnSettings(registry);
    // A one-run choice for what is drawn: the dialog shows, and its OK
    // stores, what the settings hold.
    if (actions.useMirrorsOverride >= 0 && (parsed.mode == RunMode::Saver || parsed.mode == RunMode::Preview))
        settings->useMirrors = actions.useMirrorsOverride;

    switch (parsed.mode) {
    case RunMode::ChangePassword:
        ChangeSaverPassword(parsed.window);
        break;
    case RunMode::Configure:
        if (actions.runConfigDialog) actions.runConfigDialog(parsed.window);
        break;
    case RunMode::Preview:
    case RunMode::Saver:
        shell.failure = RunSaverWindow(parsed.window, showCommand, actions.createEngine);
        break;
    case RunMode::NoAction:
        break;
    }

    // The record is freed when this function returns, so the shared pointer must not outlast it.
    shell.settings = nullptr;
    return shell.failure != nullptr ? 1 : 0;
}

}  // namespace vitrelle::shell
