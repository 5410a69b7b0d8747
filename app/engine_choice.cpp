#include "app/engine_choice.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>

#include "app/scope_engine_renderer.h"
#include "scopes/scope_catalogue.h"
#include "scopes/user_photo_factory.h"
#include "xscreensaver/xscreensaver_prefs.h"

namespace vitrelle::app {
namespace {

// A new order of the user's pictures in every run.
UserPhotoOptions PhotoOrder() {
    UserPhotoOptions options;
    std::random_device device;
    options.seed = (uint64_t(device()) << 32) ^ device();
    return options;
}

// VITRELLE_SEED=N (0 to 4294967295) starts the engine's generator from N
// instead of the clock, for tests and benchmarks; anything else is ignored.
std::optional<uint32_t> SeedFromEnvironment() {
    const char* text = std::getenv("VITRELLE_SEED");
    if (text == nullptr || *text == '\0' || std::string(text).find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    errno = 0;
    const unsigned long long value = std::strtoull(text, nullptr, 10);
    if (errno != 0 || value > 0xffffffffull) return std::nullopt;
    return uint32_t(value);
}

}  // namespace

shell::FrameRendererFactory ChosenEngine(const LinuxOptions& options, bool underDaemon) {
    // The daemons start one saver per monitor in the same second: under the
    // daemon each mixes its process id into the seed, for a picture of its own.
    std::optional<uint32_t> seed = SeedFromEnvironment();
    if (!seed) seed = InstanceSeed(underDaemon, std::time(nullptr), getpid());
    if (options.scope <= 0 && !seed && !options.glow) return &CreateScopeEngine;
    const int scope = options.scope > 0 ? options.scope : 0;
    std::string photos = xscreensaver::PhotosFolder(options.photos);
    if (photos.empty() && underDaemon && ShowsPictures(scope)) photos = xscreensaver::DaemonImageDirectory();
    return ScopeEngineFactory(
        scope, photos.empty() ? ScopeFactoryFn(&ScopeFactory) : UserPhotoScopeFactory(photos, PhotoOrder()), seed,
        SaverGlowRequest(options.glow));
}

}  // namespace vitrelle::app
