/*
 * Checks the frame renderer's command line from two sides. In-process tests hand argument lists to
 * ParseRenderOptions through Parse and compare the filled RenderOptions or the error text. The
 * others start the built program at VITRELLE_RENDER_PATH and judge it by exit status, printed
 * output and the files it leaves. RunTool goes through a shell and captures the output, while the
 * stop-signal test spawns the program directly, because it needs the program's own process id.
 * Files are written below a TempDir that belongs to the test.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/picture_file.h"
#include "tests/support/help_text.h"
#include "scopes/scope_catalogue.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/square_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tga_fixtures.h"
#include "tools/render_options.h"

// Handed to posix_spawn below, so the spawned renderer runs in the test's own environment.
extern char** environ;

namespace vitrelle::tools {
namespace {

// Puts a program name in front, so the parser sees a list shaped like main's: {"--scope", "2"}
// arrives as a count of 3 with "--scope" at index 1. The list is taken by value, so the insertion
// leaves a caller's table row as it was.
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
    // The largest 32-bit unsigned value, which a parser going through a signed 32-bit int could
    // not hold.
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

    // Only the program name reaches the parser here, so the values checked are those that stand
    // when no option is given.
    RenderOptions defaults;
    ASSERT_TRUE(Parse({}, &defaults, &error));
    EXPECT_EQ(defaults.scope, 0);
    EXPECT_EQ(defaults.frames, 1);
    EXPECT_TRUE(defaults.mirrors);
    EXPECT_EQ(defaults.every, 0);
    // The number is padded to six digits, so names sort in frame order as long as six digits are
    // enough.
    EXPECT_EQ(FrameFileName(12), "frame-000012.png");
}

TEST(RenderOptions, RefusesBadValuesWithTheirReason) {
    // Each row starts with the option at fault, because the loop looks for args[0] in the message.
    // The rows cover a missing value, a number with trailing text ("1x"), zero and negative sizes,
    // an empty folder name and an unknown option. "nan" is worth its row: it compares false with
    // every bound, so a plain "below the minimum" test would let it pass.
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

// --scope takes each type of the catalogue, --photos goes with those that
// show pictures, and the usage and the refusal list them all.
TEST(RenderOptions, TakesEachScopeOfTheCatalogue) {
    for (const ScopeType& type : kScopeTypes) {
        // Kept in a named string because the argument list holds only the pointer from c_str(),
        // which must stay valid through both Parse calls.
        const std::string number = std::to_string(type.number);
        SCOPED_TRACE(number);
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(Parse({"--scope", number.c_str()}, &o, &error)) << error;
        EXPECT_EQ(o.scope, type.number);
        // Compares success with the type's own flag, so it checks acceptance for types that show
        // pictures and refusal for the rest. A type added to the catalogue is covered without a
        // change here.
        EXPECT_EQ(Parse({"--scope", number.c_str(), "--photos", "pics"}, &o, &error), type.showsPictures) << error;
    }
    // With types numbered from 0 without gaps, the count is the first number past the last type.
    // Five types numbered 0 to 4, say, would make this 5.
    const std::string past = std::to_string(kScopeTypeCount);
    RenderOptions o;
    std::string error;
    EXPECT_FALSE(Parse({"--scope", past.c_str()}, &o, &error));
    // The whole message is compared here, not a part of it, so wording and punctuation count. The
    // usage line below is matched with its column spacing as well.
    EXPECT_EQ(error, "--scope " + past + ": expects " + ScopeChoices());
    EXPECT_NE(RenderUsage().find("--scope N       scope type: " + ScopeChoices()), std::string::npos);
}

// Limits and combinations that are refused, with what the message must name.
TEST(RenderOptions, RefusalsNameTheLimit) {
    struct Case {
        std::vector<const char*> args;
        // Text the refusal must contain, or null when the arguments must be accepted.
        const char* named;
    };
    // Limits are tried on both sides: 16384 is accepted and 16385 refused, 100000000 frames is the
    // limit and 100000001 is over it. The twenty-digit numbers exceed even 64 bits, so they must
    // be reported as out of range and not wrap into it. "--every" above "--frames" appears in both
    // orders, which shows that the pair is judged after all options are read; equal values pass,
    // since frame 3 of 3 is still written.
    const Case table[] = {
        {{"--size", "99999x99999"}, "each side must be from 1 to 16384"},
        {{"--size", "16385x16"}, "16384"},
        {{"--size", "16x99999999999999999999"}, "16384"},
        {{"--size", "16384x16384"}, nullptr},
        {{"--size", "wide"}, "expects WIDTHxHEIGHT"},
        {{"--fps", "1e308"}, "at most 100000"},
        {{"--fps", "100000"}, nullptr},
        {{"--frames", "99999999999999999999"}, "from 1 to 100000000"},
        {{"--frames", "100000001"}, "100000000"},
        {{"--every", "100000001"}, "100000000"},
        {{"--every", "5", "--frames", "3"}, "no frame would be written"},
        {{"--frames", "3", "--every", "5"}, "--every 5 is above --frames 3"},
        {{"--every", "3", "--frames", "3"}, nullptr},
        {{"--photos", "pics"}, "--scope 2 only"},
        {{"--photos", "pics", "--scope", "1"}, "--scope 2 only"},
        {{"--scope", "2", "--photos", "pics"}, nullptr},
    };
    for (const Case& c : table) {
        // Every row needs at least two arguments, because both are read here.
        SCOPED_TRACE(testing::Message() << c.args[0] << " " << c.args[1]);
        RenderOptions o;
        std::string error;
        // Success is expected exactly when no text is named, so one comparison serves accepted and
        // refused rows.
        EXPECT_EQ(Parse(c.args, &o, &error), c.named == nullptr) << error;
        if (c.named) {
            EXPECT_NE(error.find(c.named), std::string::npos) << error;
        }
    }
    const std::string usage = RenderUsage();
    for (const char* limit : {"16384", "100000000", "at most 100000", "4294967295", "is refused"})
        EXPECT_NE(usage.find(limit), std::string::npos) << limit;
}

// --photos takes what the saver's --photos takes, says so in the saver's
// words, and tells of the line the folder's first round ends with.
TEST(RenderOptions, UsageNamesThePictureFormatsAndTheFolderLine) {
    const std::string usage = RenderUsage();
    // The phrases are searched for in this copy, so a line break inside one of them need not
    // matter. The line lengths below are measured in the original text.
    const std::string words = test::SingleSpaced(usage);
    for (const char* text : {kPictureLimits, "the pictures of DIR and its subfolders", "left out and why"})
        EXPECT_NE(words.find(text), std::string::npos) << text;
    size_t start = 0;
    // Each pass measures one line without its newline, then moves start just past it. For
    // "ab\ncd\n" start goes 0, 3, 6; the last value equals the size only because the text ends
    // with a newline, which the check after the loop relies on.
    for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 95u) << usage.substr(start, end - start);
    EXPECT_EQ(start, usage.size()) << "ends with a newline";
}

// The tool's exit status and everything it printed.
struct ToolRun {
    // The exit code, or -1 if no pipe could be opened or the shell did not exit normally.
    int status;
    std::string output;
};

// Runs the renderer through the shell, with the environment text as a command prefix such as "env
// -u DISPLAY". The arguments are not quoted, so the shell splits them at blanks. Standard error is
// merged into standard output, which lets tests search messages from both in one string.
ToolRun RunTool(const std::string& arguments, const std::string& environment = "") {
    const std::string command = environment + " " + VITRELLE_RENDER_PATH + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (pipe == nullptr) return run;
    char buffer[4096];
    // Reads until the pipe ends before pclose waits for the process. A program with much to say
    // would otherwise block on a full pipe.
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A folder it cannot write to fails before any rendering, before even the
// display is opened, with the frame's path and the system's reason.
TEST(RenderTool, UnwritableOutputFailsAtOnce) {
    std::vector<std::string> folders = {"/proc"};  // unwritable even for root
    const test::TempDir temp("tool");
    // Root is not held back by permission bits, so the read-only folder proves something only for
    // other users.
    if (geteuid() != 0) {
        folders.push_back(temp.Folder("read-only"));
        chmod(folders.back().c_str(), 0555);
    }
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        // With DISPLAY removed, opening the display would fail and be reported, so the absence of
        // "display" in the output shows that the folder was tried first. No "--every" is given,
        // and the path in the message is that of the last frame, 2000.
        const ToolRun run = RunTool("--frames 2000 --out " + folder, "env -u DISPLAY");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(folder + "/frame-002000.png: "), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("display"), std::string::npos) << run.output;
    }
}

// A complete PNG ends with the IEND chunk.
bool EndsWithIend(const std::vector<uint8_t>& bytes) {
    // The whole chunk is compared, so a file that lacks even its last byte counts as incomplete.
    const uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // The size test comes first because bytes.end() - 12 is valid only with at least 12 bytes. An
    // empty file gives false, and so does one that holds nothing but this chunk.
    return bytes.size() > 12 && std::equal(iend, iend + 12, bytes.end() - 12);
}

// Stopped as soon as its first frame file appears, while it writes the next
// ones: only complete frames remain, and it ends by the signal it was sent.
TEST(RenderTool, StopSignalsLeaveOnlyWholeFrames) {
    const test::TempDir temp("tool");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string folder = temp.Folder("stop-" + std::to_string(signal));
        // With 100000 frames to write, one after the other, the run is far from done when the
        // signal arrives.
        const char* argv[] = {VITRELLE_RENDER_PATH, "--size", "1024x768", "--frames", "100000", "--every", "1",
                              "--out", folder.c_str(), nullptr};
        // A spawned process inherits ignored signals and the signal mask. If the test itself ran
        // with SIGINT ignored or blocked, the renderer would never react to it, so both signals
        // are set back to default and the mask is emptied.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        // Without these flags posix_spawn disregards the two sets stored above.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        // Spawned without a shell, so pid is the renderer itself and kill reaches it directly.
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, &attributes, const_cast<char**>(argv), environ), 0);
        posix_spawnattr_destroy(&attributes);

        int status = 0;
        bool exited = false;
        // Matches names that begin with "frame-": rfind with position 0 can only match at the
        // start. A file under any other name does not count as a frame.
        auto frameSeen = [&] {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().filename().string().rfind("frame-", 0) == 0) return true;
            return false;
        };
        while (!frameSeen()) {
            // With WNOHANG this gives 0 while the renderer runs and its pid once it has ended.
            // Without the check, a renderer that fails before its first frame would leave the loop
            // waiting forever.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            usleep(500);
        }
        // Also keeps kill from being sent to a pid that has already been reaped and may belong to
        // another process.
        ASSERT_FALSE(exited) << "ended before writing a frame";
        kill(pid, signal);
        // Waits for the real end, so nothing is still writing when the folder is listed.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;

        int frames = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.rfind("frame-", 0), 0u) << name << " left behind";
            EXPECT_TRUE(EndsWithIend(test::ReadBytes(entry.path().string()))) << name << " is cut short";
            ++frames;
        }
        EXPECT_GE(frames, 1);
    }
}

// A folder of the user's says what it held: pictures, and files left out.
TEST(RenderTool, SaysWhatAPhotoFolderHeld) {
    const test::TempDir temp("tool");
    const std::string out = temp.Folder("photos-out");
    const std::string empty = temp.Folder("photos-empty");
    const std::string refused = temp.Folder("photos-refused");
    test::WriteBytes(refused + "/a.tga", {1, 2, 3});
    // The capital extension is deliberate: the file still counts as one of the two left out.
    test::WriteBytes(refused + "/b.TGA", test::MakeTga({0, 0, 10, 0, 0, 1, 1, 24, 0}, {0, 0, 255}));
    const std::string good = temp.Folder("photos-good");
    test::WriteBytes(good + "/a.tga", {1, 2, 3});
    test::WriteBytes(good + "/b.tga", test::MakeTga({}, {0, 0, 255}));
    // PNG and JPEG are read too.
    const std::string pictures = temp.Folder("photos-png-jpeg");
    test::WriteBytes(pictures + "/a.png", test::MakeFlatPng(4, 4, 255, 0, 0));
    test::WriteBytes(pictures + "/b.JPG", test::MakeFlatJpeg(8, 8, 0, 255, 0));
    // WebP, HEIC and AVIF as well, each known by its content.
    const std::string further = temp.Folder("photos-webp-heif");
    // Three bytes for each of 16 by 16 pixels, 768 in all, shared by the WebP, HEIC and AVIF
    // files.
    const std::vector<uint8_t> grey(16 * 16 * 3, 128);
    test::WriteBytes(further + "/a.webp", test::MakeWebp(16, 16, 3, grey, false));
    test::WriteBytes(further + "/b.HEIC", test::MakeHeif(16, 16, grey, false));
    test::WriteBytes(further + "/c.avif", test::MakeHeif(16, 16, grey, true));
    // PNG data under a HEIF name must still count, which makes the four pictures expected of this
    // folder.
    test::WriteBytes(further + "/d.heif", test::MakeFlatPng(4, 4, 0, 0, 255));
    const std::string badPictures = temp.Folder("photos-bad-png-jpeg");
    test::WriteBytes(badPictures + "/a.png", {0x89, 'P', 'N', 'G'});
    test::WriteBytes(badPictures + "/b.jpeg", {});
    test::WriteBytes(badPictures + "/c.tga", {1, 2, 3});
    struct Case {
        std::string folder;
        std::string said;
        bool leftOut;  // files were left out
    };
    const std::string cannotRead = "vitrelle: cannot read the picture folder ";
    // The counts follow the files written above: "good" has one readable file of two, hence "1
    // picture, 1 file left out" in the singular. A path that is a file, or is missing, gives the
    // system's reason instead of counts.
    const Case table[] = {
        {empty, "vitrelle: " + empty + ": the folder is empty", false},
        {refused, "vitrelle: " + refused + ": no pictures among 2 files, 2 files left out", true},
        {refused + "/a.tga", cannotRead + refused + "/a.tga: Not a directory", false},
        {empty + "/missing", cannotRead + empty + "/missing: No such file or directory", false},
        {good, "vitrelle: " + good + ": 1 picture, 1 file left out", true},
        {pictures, "vitrelle: " + pictures + ": 2 pictures", false},
        {further, "vitrelle: " + further + ": 4 pictures", false},
        {badPictures, "vitrelle: " + badPictures + ": no pictures among 3 files, 3 files left out", true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.folder);
        // Enough frames for every picture to come, each waited for.
        const ToolRun run = RunTool("--scope 2 --size 32x32 --frames 40 --photos " + c.folder + " --out " + out);
        // A folder without a usable picture, or one that cannot be read, is reported but does not
        // fail the run.
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("left out") != std::string::npos, c.leftOut) << run.output;
        EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
    }
}

// Looks at the exit status alone, since the output goes to /dev/null. std::system gives 0 only if
// the command ended with 0, and the "--help" run shows that the program can be started at all.
TEST(RenderTool, ExitsWithAMessageWithoutADisplayOrOnBadOptions) {
    const std::string tool = VITRELLE_RENDER_PATH;
    EXPECT_NE(std::system(("env -u DISPLAY " + tool + " --frames 1 >/dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((tool + " --size nonsense >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(std::system((tool + " --help >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
}  // namespace vitrelle::tools
