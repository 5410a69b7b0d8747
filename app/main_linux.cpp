// vitrelle: the kaleidoscope screen saver on Linux. The command line is the
// saver's own ("/s", "/p ID", "/c", "/a"), read from the whole line as one
// string, after the program's and the daemon's options (app/linux_options.h)
// are taken out;
// the settings live in $XDG_CONFIG_HOME/vitrelle/registry.reg.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "app/engine_choice.h"
#include "app/frame_stats.h"
#include "app/linux_options.h"
#include "backends/fltk/fltk_dialog.h"
#include "backends/fltk/fltk_message_box.h"
#include "backends/regfile/registry_file.h"
#include "backends/x11/x11_session.h"
#include "backends/x11/x11_window_lookup.h"
#include "pictures/picture_feed.h"
#include "shell/run_shell.h"
#include "shell/shell_state.h"
#include "system/stop_request.h"
#include "xscreensaver/xscreensaver_file.h"

namespace {

// --help, --version and --add-to-xscreensaver: each prints and ends the run,
// without a display.
int RunPrintingOption(const vitrelle::app::LinuxOptions& options) {
    using namespace vitrelle;
    std::string text;
    int status = 0;
    if (options.help) {
        text = app::UsageText();
    } else if (options.version) {
        text = app::VersionText();
    } else {
        std::string why;
        const std::string command = xscreensaver::DaemonCommandForSelf(&why);
        if (command.empty()) {
            std::fprintf(stderr, "vitrelle: ~/.xscreensaver is not changed: %s\n", why.c_str());
            return 1;
        }
        status = xscreensaver::AddToXScreenSaver(xscreensaver::XScreenSaverUserFile(), xscreensaver::kXScreenSaverAppDefaults,
                                             command, &text);
    }
    std::fputs(text.c_str(), status == 0 ? stdout : stderr);
    return std::fflush(stdout) == 0 ? status : 1;
}

// The X session for the run mode of `line`, with a display for the modes that
// draw or show the dialog, and the window the daemon names.
std::unique_ptr<vitrelle::x11::X11Session> OpenSession(const vitrelle::app::LinuxOptions& options,
                                                            const std::string& line, std::string* error) {
    using namespace vitrelle;
    const shell::RunMode mode = shell::ParseCommandLine(line.c_str(), [] { return shell::WindowHandle(0); }).mode;
    const bool needsDisplay =
        mode == shell::RunMode::Saver || mode == shell::RunMode::Preview || mode == shell::RunMode::Configure;
    x11::SaverWindowChoice choice;
    choice.haveWindow = xscreensaver::DaemonWindow(options.daemon, &choice.window);
    choice.root = options.daemon.root;
    return x11::X11Session::Open(needsDisplay, choice, &fltk::ShowErrorBox, error);
}

// The end of a run with `status`. A picture worker still out in a call on
// the user's files (a folder that never answers) may use static objects:
// the process then ends without destroying them, its output flushed.
int EndRun(int status) {
    if (vitrelle::PictureFeed::WorkersLetGo() > 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vitrelle;
    app::LinuxOptions options;
    std::string error;
    if (!app::ParseLinuxOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "vitrelle: %s\n", error.c_str());
        return 2;
    }
    if (options.help || options.version || options.addToXScreenSaver) return RunPrintingOption(options);
    // In a window it does not own the saver is one of the daemon's display
    // modes: it ends on an option it does not know, as they do, and runs
    // with the nearest value of one it knows (a daemon restarts a saver
    // that ends, again and again).
    const bool underDaemon = xscreensaver::UnderDaemon(options.daemon);
    const std::string unknown = underDaemon ? app::FirstForeignArgument(options.rest) : "";
    if (!unknown.empty()) {
        std::fprintf(stderr, "vitrelle: unknown option %s\n%s", xscreensaver::PrintableArgument(unknown).c_str(),
                     app::UsageText().c_str());
        return 1;
    }
    for (const std::string& warning : options.daemon.warnings) std::fprintf(stderr, "vitrelle: %s\n", warning.c_str());
    // -display: every connection of the program, freeglut's too, goes there.
    if (!options.daemon.display.empty()) setenv("DISPLAY", options.daemon.display.c_str(), 1);
    // Drawing into another program's window means running as the saver.
    const bool foreign = options.daemon.root || options.daemon.haveWindowId;
    if (foreign && options.rest.size() == 1) options.rest.push_back("/s");
    const std::string line = app::JoinCommandLine(options.rest);
    std::unique_ptr<x11::X11Session> session = OpenSession(options, line, &error);
    if (!session) {
        std::fprintf(stderr, "vitrelle: %s\n", error.c_str());
        return 1;
    }
    // The saver, the dialog and the message box end at once on these,
    // writing nothing, and the process then ends with the signal.
    system::StopOnSignals({SIGTERM, SIGINT, SIGHUP});

    regfile::RegistryFile registry(regfile::DefaultRegistryPath());
    shell::ShellActions actions;
    actions.foregroundWindow = [] { return shell::WindowHandle(x11::FocusedXWindow()); };
    actions.runConfigDialog = [](shell::WindowHandle owner) { fltk::RunConfigDialog((unsigned long)owner); };
    actions.useMirrorsOverride = options.useMirrors;
    actions.frameDelayMicroseconds = options.daemon.delayMicroseconds;
    actions.createEngine = app::ChosenEngine(options, underDaemon);
    if (options.daemon.fps == 1) actions.createEngine = session->WithFrameRate(actions.createEngine);
    app::FrameCount frames;
    actions.createEngine = app::Counted(actions.createEngine, &frames);
    shell::NoPasswordServices passwords;
    int status = 0;
    try {
        status = shell::RunShell(line.c_str(), 0, session->Platform(), passwords, registry, actions);
    } catch (const std::bad_alloc&) {
        // The window and the engine went with the unwinding.
        std::fputs("vitrelle: the memory at hand ran out\n", stderr);
        status = 1;
    }
    if (shell::Shell().failure != nullptr) std::fprintf(stderr, "vitrelle: %s\n", shell::Shell().failure);

    app::PrintFrameStatsIfAsked(frames);
    // The X connection goes last.
    session.reset();

    system::EndByStopSignal();
    return EndRun(status);
}
