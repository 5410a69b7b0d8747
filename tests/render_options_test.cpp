#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/render_options.h"

namespace vitrelle::tools {
namespace {

bool Parse(std::vector<const char*> args, RenderOptions* options, std::string* error) {
    args.insert(args.begin(), "vitrelle-render");
    return ParseRenderOptions(int(args.size()), args.data(), options, error);
}

TEST(RenderOptions, ParsesEveryOption) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--scope", "2", "--seed", "4294967295", "--frames", "2000", "--fps", "59.94", "--size",
                       "1920x1080", "--no-mirrors", "--every", "30", "--out", "renders", "--photos", "pics",
                       "--timing"},
                      &o, &error))
        << error;
    EXPECT_EQ(o.scope, 2);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.frames, 2000);
    EXPECT_DOUBLE_EQ(o.fps, 59.94);
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    EXPECT_FALSE(o.mirrors);
    EXPECT_EQ(o.every, 30);
    EXPECT_EQ(o.outDir, "renders");
    EXPECT_EQ(o.photosDir, "pics");
    EXPECT_TRUE(o.timing);

    RenderOptions defaults;
    ASSERT_TRUE(Parse({}, &defaults, &error));
    EXPECT_EQ(defaults.scope, 0);
    EXPECT_EQ(defaults.frames, 1);
    EXPECT_TRUE(defaults.mirrors);
    EXPECT_EQ(defaults.every, 0);
    EXPECT_EQ(FrameFileName(12), "frame-000012.png");
}

TEST(RenderOptions, RefusesBadValuesWithTheirReason) {
    const std::vector<std::vector<const char*>> bad = {
        {"--scope", "3"},     {"--scope"},          {"--seed", "-1"},    {"--frames", "0"},
        {"--frames", "1x"},   {"--fps", "0"},       {"--fps", "nan"},    {"--size", "640"},
        {"--size", "0x480"},  {"--size", "64x-4"},  {"--every", "0"},    {"--out", ""},
        {"--wobble"},
    };
    for (const auto& args : bad) {
        RenderOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, &o, &error)) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

TEST(RenderTool, ExitsWithAMessageWithoutADisplayOrOnBadOptions) {
    const std::string tool = VITRELLE_RENDER_PATH;
    EXPECT_NE(std::system(("env -u DISPLAY " + tool + " --frames 1 >/dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((tool + " --size nonsense >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(std::system((tool + " --help >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
}  // namespace vitrelle::tools
