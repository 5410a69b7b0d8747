/*
 * Turns an argument vector into one RenderOptions and supplies the help text and frame file names
 * that go with it. ParseRenderOptions walks the arguments once and fills a local copy through the
 * small number and size parsers. It then checks the rules that span several options, and only
 * after that hands the copy over. The parsers report just a result; the option that called them
 * words the error. The limits for sizes, frame counts and rates are typed out again in the help
 * and the messages, so a changed constant must be changed there too.
 */
#include "tools/render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/option_text.h"
#include "pictures/picture_file.h"
#include "scopes/scope_catalogue.h"

namespace vitrelle::tools {
namespace {

// Takes a whole decimal number from low to high, both included, and writes *value only on success.
// strtol skips leading blanks and takes a sign, so " 7" and "+7" pass, while "7a" leaves end on
// the 'a' and fails.
bool ParseLong(const char* text, long low, long high, long* value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so a leftover error
    // would refuse a good number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

// Two kinds of failure, so that a malformed text is answered with the expected form and a
// well-formed one with the limits.
enum class SizeResult { kOk, kNotASize, kOutOfRange };

// WIDTHxHEIGHT in decimal digits, each side from 1 to kMaxSide.
SizeResult ParseSize(const char* text, int* width, int* height) {
    if (text == nullptr) return SizeResult::kNotASize;
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) return SizeResult::kNotASize;
    // The split is at the first x: "640x480" gives "640" and "480", while "1x2x3" leaves "2x3",
    // which the digit test refuses.
    const std::string sides[2] = {std::string(text, x), std::string(x + 1)};
    long values[2];
    for (int i = 0; i < 2; ++i) {
        const std::string& side = sides[i];
        // ParseLong alone would let a sign or leading blanks through; with this test "-5x10" is
        // not a size, and "0x10" is one out of range.
        if (side.empty() || side.find_first_not_of("0123456789") != std::string::npos) return SizeResult::kNotASize;
        // Any run of digits is a size; too many of them is just too large.
        if (!ParseLong(side.c_str(), 1, kMaxSide, &values[i])) return SizeResult::kOutOfRange;
    }
    *width = int(values[0]);
    *height = int(values[1]);
    return SizeResult::kOk;
}

// "--scope 2": the scope types that show pictures, as options.
std::string PictureScopeOptions() {
    // An empty text marks the first match, so types 2 and 5 would give "--scope 2 or --scope 5".
    std::string text;
    for (const ScopeType& type : kScopeTypes)
        if (type.showsPictures) text += (text.empty() ? "--scope " : " or --scope ") + std::to_string(type.number);
    return text;
}

}  // namespace

// The labels in front of the two OptionText calls are padded to 18 characters, to match the indent
// passed to those calls.
std::string RenderUsage() {
    // The option column starts 18 columns in; the lines are at most 95 wide.
    return std::string("Usage: vitrelle-render [options]\n"
                       "Renders frames of a Vitrelle scope without the saver and writes PNG files.\n"
                       "Needs an X display (for example Xvfb); no window manager.\n"
                       "\n"
                       "  --scope N       scope type: " + ScopeChoices() + "; default 0\n"
                       "  --seed N        random seed, 0 to 4294967295 (default 1); the same seed gives the same frames\n"
                       "  --frames N      frames to render, 1 to 100000000 (default 1)\n"
                       "  --fps F         simulated frames per second, above 0 and at most 100000 (default 30)\n"
                       "  --size WxH      frame size in pixels, each side 1 to 16384 (default 640x480)\n"
                       "  --no-mirrors    draw the raw scene once with the wedge outlined in red\n"
                       "  --every K       write every K-th frame, K from 1 to --frames (default: only the last);\n"
                       "                  K above --frames would write nothing and is refused\n"
                       "  --out DIR       folder for frame-NNNNNN.png files (default: current folder); it must be\n"
                       "                  writable, and each file appears only when complete\n"
                       "  --photos DIR    ") +
           OptionText(std::string("photo folder for --scope 2: the pictures of DIR and its subfolders, in the "
                                  "order the seed gives (default: the uncompressed TGA files of Photos below the "
                                  "current folder, with a warning when none loads); ") +
                          kPictureLimits +
                          "; one line on standard error names the folder, how many pictures it held and how "
                          "many files were left out and why",
                      18, 95) +
           "  --glow PATH     " +
           OptionText("the glow's twenty layers drawn one by one (layers, the default: the reference "
                      "picture) or summed once in a small corner and added as one (composite, as the "
                      "saver draws on software renderers); wins over VITRELLE_GLOW of the same words",
                      18, 95) +
           "  --timing        print the median and 95th percentile frame time\n"
           "  --help          show this help\n"
           "\n"
           "Exit status: 0 done, 1 failure, 2 bad options; killed by SIGINT or SIGTERM, it keeps\n"
           "only complete frames and ends with that signal.\n";
}

// The first bad option ends the walk, and *options is written only when everything passed. A
// repeated option keeps its last value. --help does not stop the walk, so a bad option after it
// still fails.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions* options, std::string* error) {
    RenderOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when arg is the last argument. A branch that uses the value also steps i past it,
        // or the loop would read it as the next option.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        // Names the option together with its value, if there is one, and returns false so that a
        // branch can return the call itself.
        auto bad = [&](const std::string& what) {
            *error = arg + (value ? std::string(" ") + value : std::string()) + ": " + what;
            return false;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--no-mirrors") {
            o.mirrors = false;
        } else if (arg == "--timing") {
            o.timing = true;
        } else if (arg == "--scope") {
            if (!ParseLong(value, 0, kScopeTypeCount - 1, &n)) return bad("expects " + ScopeChoices());
            o.scope = int(n);
            ++i;
        } else if (arg == "--seed") {
            if (!ParseLong(value, 0, 4294967295L, &n)) return bad("expects a number from 0 to 4294967295");
            // The upper bound is the largest uint32_t, so the cast loses nothing.
            o.seed = uint32_t(n);
            ++i;
        } else if (arg == "--frames") {
            if (!ParseLong(value, 1, kMaxFrames, &n)) return bad("expects a number of frames from 1 to 100000000");
            o.frames = int(n);
            ++i;
        } else if (arg == "--every") {
            if (!ParseLong(value, 1, kMaxFrames, &n)) return bad("expects a number from 1 to 100000000");
            o.every = int(n);
            ++i;
        } else if (arg == "--fps") {
            char* end = nullptr;
            const double f = value ? std::strtod(value, &end) : 0.0;
            // An empty value passes the end test, and its result of 0.0 is what refuses it.
            // Infinity fails the upper limit; NaN compares false with both limits and needs its
            // own test.
            if (value == nullptr || *end != '\0' || std::isnan(f) || f <= 0.0 || f > kMaxFps)
                return bad("expects frames per second above 0 and at most 100000");
            o.fps = f;
            ++i;
        } else if (arg == "--size") {
            switch (ParseSize(value, &o.width, &o.height)) {
                case SizeResult::kOk: break;
                case SizeResult::kNotASize: return bad("expects WIDTHxHEIGHT, for example 1280x720");
                case SizeResult::kOutOfRange: return bad("each side must be from 1 to 16384 pixels");
            }
            ++i;
        } else if (arg == "--glow") {
            o.glow = ParseGlowName(value);
            if (!o.glow) return bad("expects layers or composite");
            ++i;
        } else if (arg == "--out" || arg == "--photos") {
            if (value == nullptr || *value == '\0') return bad("expects a folder");
            (arg == "--out" ? o.outDir : o.photosDir) = value;
            ++i;
        } else {
            *error = "unknown option " + arg + " (see --help)";
            return false;
        }
    }
    // These rules need the final values, so they wait for the end of the walk and the order of
    // options does not matter. An --every that was not given is 0 and never exceeds frames, which
    // is at least 1. With --help they are skipped.
    if (!o.help) {
        if (o.every > o.frames) {
            *error = "--every " + std::to_string(o.every) + " is above --frames " + std::to_string(o.frames) +
                     ": no frame would be written";
            return false;
        }
        if (!o.photosDir.empty() && !ShowsPictures(o.scope)) {
            *error = "--photos " + o.photosDir + ": photos are shown by " + PictureScopeOptions() + " only";
            return false;
        }
    }
    *options = o;
    return true;
}

// The width pads to six digits but never cuts: 12 gives "frame-000012.png" and 100000000 gives
// "frame-100000000.png", 19 characters. Names sort in frame order up to frame 999999.
std::string FrameFileName(int frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06d.png", frame);
    return name;
}

}  // namespace vitrelle::tools
