// vitrelle: the kaleidoscope screen saver on Linux. The command line is the
// saver's own ("/s", "/p ID", "/c", "/a"), read from the whole line as one
// string, after the program's and the daemon's options (app/linux_options.h)
// are taken out;
// the settings live in $XDG_CONFIG_HOME/vitrelle/registry.reg.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/linux_options.h"
#include "app/scope_engine_renderer.h"
#include "backends/fltk/fltk_dialog.h"
#include "backends/fltk/fltk_message_box.h"
#include "backends/regfile/registry_file.h"
#include "backends/x11/x11_session.h"
#include "backends/x11/x11_window_lookup.h"
#include "scopes/scope_catalogue.h"
#include "scopes/user_photo_factory.h"
#include "shell/run_shell.h"
#include "shell/shell_state.h"
#include "system/perf_counter.h"
#include "system/stop_request.h"
#include "xscreensaver/xscreensaver_file.h"
#include "xscreensaver/xscreensaver_prefs.h"

namespace {

// A new order of the user's pictures in every run.
vitrelle::UserPhotoOptions PhotoOrder() {
    vitrelle::UserPhotoOptions options;
    std::random_device device;
    options.seed = (uint64_t(device()) << 32) ^ device();
    return options;
}

// The frames the engine draws, swapped or onto the front buffer (trail
// frames), and when the first one began, for the rate printed at the end.
struct FrameCount {
    uint64_t frames = 0;
    double firstFrame = 0.0;
};
FrameCount gFrameCount;

class CountingRenderer : public vitrelle::shell::FrameRenderer {
public:
    explicit CountingRenderer(std::unique_ptr<FrameRenderer> engine) : engine_(std::move(engine)) {}
    bool RenderFrame(uint32_t flags) override {
        if (gFrameCount.frames++ == 0) gFrameCount.firstFrame = vitrelle::platform::SystemSeconds();
        return engine_->RenderFrame(flags);
    }
    void Resize(int width, int height) override { engine_->Resize(width, height); }

private:
    std::unique_ptr<FrameRenderer> engine_;
};

vitrelle::shell::FrameRendererFactory Counted(vitrelle::shell::FrameRendererFactory factory) {
    return [factory](int width, int height, uint32_t scopeTypes) -> std::unique_ptr<vitrelle::shell::FrameRenderer> {
        std::unique_ptr<vitrelle::shell::FrameRenderer> engine = factory(width, height, scopeTypes);
        if (!engine) return engine;
        return std::make_unique<CountingRenderer>(std::move(engine));
    };
}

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
        const std::string command = platform::DaemonCommandForSelf(&why);
        if (command.empty()) {
            std::fprintf(stderr, "vitrelle: ~/.xscreensaver is not changed: %s\n", why.c_str());
            return 1;
        }
        status = platform::AddToXScreenSaver(platform::XScreenSaverUserFile(), platform::kXScreenSaverAppDefaults,
                                             command, &text);
    }
    std::fputs(text.c_str(), status == 0 ? stdout : stderr);
    return std::fflush(stdout) == 0 ? status : 1;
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
    // modes, and ends on an option it does not know, as they do.
    const bool underDaemon = platform::UnderDaemon(options.daemon);
    if (underDaemon && !app::RunModeArgumentsOnly(options.rest)) {
        std::fputs(app::UsageText().c_str(), stderr);
        return 1;
    }
    // -display: every connection of the program, freeglut's too, goes there.
    if (!options.daemon.display.empty()) setenv("DISPLAY", options.daemon.display.c_str(), 1);
    // Drawing into another program's window means running as the saver.
    const bool foreign = options.daemon.root || options.daemon.haveWindowId;
    if (foreign && options.rest.size() == 1) options.rest.push_back("/s");
    const std::string line = app::JoinCommandLine(options.rest);
    const shell::RunMode mode = shell::ParseCommandLine(line.c_str(), [] { return shell::WindowHandle(0); }).mode;
    const bool needsDisplay =
        mode == shell::RunMode::Saver || mode == shell::RunMode::Preview || mode == shell::RunMode::Configure;

    platform::SaverWindowChoice choice;
    choice.haveWindow = platform::DaemonWindow(options.daemon, &choice.window);
    choice.root = options.daemon.root;
    std::unique_ptr<platform::X11Session> session =
        platform::X11Session::Open(needsDisplay, choice, &platform::ShowErrorBox, &error);
    if (!session) {
        std::fprintf(stderr, "vitrelle: %s\n", error.c_str());
        return 1;
    }
    // The saver, the dialog and the message box end at once on these,
    // writing nothing, and the process then ends with the signal.
    platform::StopOnSignals({SIGTERM, SIGINT, SIGHUP});

    platform::RegistryFile registry(platform::DefaultRegistryPath());
    shell::ShellActions actions;
    actions.foregroundWindow = [] { return shell::WindowHandle(platform::FocusedXWindow()); };
    actions.runConfigDialog = [](shell::WindowHandle owner) { platform::RunConfigDialog((unsigned long)owner); };
    actions.createEngine = &shell::CreateScopeEngine;
    actions.useMirrorsOverride = options.useMirrors;
    actions.frameDelayMicroseconds = options.daemon.delayMicroseconds;
    // The daemons start one saver per monitor in the same second: under the
    // daemon each mixes its process id into the seed, for a picture of its own.
    const std::optional<uint32_t> seed = app::InstanceSeed(underDaemon, std::time(nullptr), getpid());
    // --scope, and for the Photos scope the folder: --photos, else under the
    // daemon the picture folder of its own settings, else Photos/ (TGA only).
    if (options.scope > 0 || seed) {
        const int scope = options.scope > 0 ? options.scope : 0;
        std::string photos = platform::PhotosFolder(options.photos);
        if (photos.empty() && underDaemon && ShowsPictures(scope)) photos = platform::DaemonImageDirectory();
        actions.createEngine = shell::ScopeEngineFactory(
            scope, photos.empty() ? ScopeFactoryFn(&ScopeFactory) : UserPhotoScopeFactory(photos, PhotoOrder()), seed);
    }
    if (options.daemon.fps == 1) actions.createEngine = session->WithFrameRate(actions.createEngine);
    actions.createEngine = Counted(actions.createEngine);
    shell::NoPasswordServices passwords;
    shell::RunShell(line.c_str(), 0, session->Platform(), passwords, registry, actions);

    if (const char* stats = std::getenv("VITRELLE_FRAME_STATS"); stats != nullptr && std::strcmp(stats, "1") == 0) {
        // From the first frame on: loading and the window's making are not
        // drawing.
        const uint64_t frames = gFrameCount.frames;
        const double seconds = frames > 0 ? platform::SystemSeconds() - gFrameCount.firstFrame : 0.0;
        std::fprintf(stderr, "vitrelle: %llu frames in %.1f s: %.1f frames per second\n",
                     (unsigned long long)frames, seconds,
                     seconds > 0 ? double(frames) / seconds : 0.0);
    }
    // The X connection goes last.
    session.reset();

    platform::EndByStopSignal();
    return 0;
}
