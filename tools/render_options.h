// Command-line options of vitrelle-render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/glow_choice.h"

namespace vitrelle::tools {

// The options' limits.
constexpr long kMaxSide = 16384;        // pixels per side of a frame
constexpr long kMaxFrames = 100000000;  // for --frames and --every
constexpr double kMaxFps = 100000.0;

struct RenderOptions {
    int scope = 0;
    uint32_t seed = 1;
    int frames = 1;
    double fps = 30.0;  // simulated frames per second
    int width = 640;
    int height = 480;
    bool mirrors = true;
    int every = 0;  // write every k-th frame; 0: only the last
    std::string outDir = ".";
    std::string photosDir;  // empty: the Photos scope's own folder
    std::optional<GlowRequest> glow;  // not given: VITRELLE_GLOW, else the twenty layers
    bool timing = false;    // print frame-time statistics
    bool help = false;
};

// Parses argv; false with a message in *error for bad options.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions* options, std::string* error);

// The --help text.
std::string RenderUsage();

// "frame-000012.png"
std::string FrameFileName(int frame);

}  // namespace vitrelle::tools
