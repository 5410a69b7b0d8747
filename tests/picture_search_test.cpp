// The search of a user's picture folder: the summary line's wording, and a
// small tree of everything a folder may hold that is not a picture, each
// entry counted with its reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "pictures/picture_feed.h"
#include "pictures/picture_search.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_dir.h"

namespace vitrelle {
namespace {

// Checks the summary line from both ends. The table cases fill a Tally by hand and compare
// SummaryLine's text word for word, so plurals and cut-offs are pinned without a disk; a separate
// test holds the cap on suffix groups. The last test builds a real folder tree, runs a PictureFeed
// over it with StatDecode as the decoder, and compares the reported line and the number of
// pictures taken. There the tree must be listed before a folder in it is locked, and the feed's
// text travels back through a pipe.
struct WordingCase {
    const char* label;
    bool roundDone;
    std::function<void(Tally&)> fill;
    const char* expected;  // after "vitrelle: pics: "
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of WordingCase; a
// failure then prints the label instead of raw bytes.
void PrintTo(const WordingCase& c, std::ostream* out) { *out << c.label; }

// Goes through AddOther once per file, so the grouping by suffix is tested along with the wording.
void Others(Tally& t, const char* name, int n) {
    for (int i = 0; i < n; ++i) t.AddOther(name);
}

const std::vector<WordingCase>& WordingCases() {
    static const std::vector<WordingCase> cases = {
        {"empty", true, [](Tally&) {}, "the folder is empty"},
        {"hidden only", true, [](Tally& t) { t.hidden = 1; }, "no pictures, 1 hidden entry skipped"},
        {"no pictures among the files", true,
         [](Tally& t) {
             Others(t, "notes.txt", 1);
             Others(t, "README", 1);
         },
         "no pictures among 2 files, 2 other files: 1 .txt, 1 without a suffix"},
        {"one of each", true,
         [](Tally& t) {
             // found is the sum of good and the failures: 1 + 4 = 5. The singular forms are
             // checked here, the plurals in the next case.
             t.found = 5;
             t.good = 1;
             t.count[size_t(PictureFailure::NotAPicture)] = 1;
             t.count[size_t(PictureFailure::TooLarge)] = 1;
             t.count[size_t(PictureFailure::NotAFile)] = 1;
             t.count[size_t(PictureFailure::Unreadable)] = 1;
             t.unreadableError = ENOENT;
             // Count, a sample path and its errno. The line shows the path for unreadable folders
             // and upward links, but not for deep folders or those seen again.
             t.unreadableFolders = {1, "private", EACCES};
             t.deepFolders = {1, "d/d", 0};
             t.linksUp = {1, "misc/loop", 0};
             t.seenAgain = {1, "drive", 0};
             t.hidden = 1;
             Others(t, "clip.mov", 1);
         },
         "1 picture, 4 files left out (1 not a picture, 1 too large (over 108 megapixels, 250 for baseline JPEGs, "
         "50 for HEIF, HEIC and AVIF, or another limit of its format), 1 not a plain file, 1 unreadable: No such file or directory), "
         "1 folder unreadable (private: Permission denied), 1 folder deeper than 32 levels not searched, 1 link to "
         "this folder or above not followed (misc/loop), 1 folder reached again (searched once), 1 hidden entry "
         "skipped, 1 other file: 1 .mov"},
        {"many of each", true,
         [](Tally& t) {
             // 3 good + 2 + 2 + 2 failed = 9. Only one path is named per kind, so 3 unreadable
             // folders read as the named one "and 2 more".
             t.found = 9;
             t.good = 3;
             t.count[size_t(PictureFailure::NotAPicture)] = 2;
             t.count[size_t(PictureFailure::TooLarge)] = 2;
             t.count[size_t(PictureFailure::NotAFile)] = 2;
             t.unreadableFolders = {3, "a/private", EACCES};
             t.deepFolders = {2, "d/d", 0};
             t.linksUp = {2, "misc/loop", 0};
             t.seenAgain = {2, "drive", 0};
             t.hidden = 4;
         },
         "3 pictures, 6 files left out (2 not pictures, 2 too large (over 108 megapixels, 250 for baseline JPEGs, "
         "50 for HEIF, HEIC and AVIF, or another limit of their format), 2 not plain files), 3 folders unreadable (a/private: Permission denied, "
         "and 2 more), 2 folders deeper than 32 levels not searched, 2 links to this folder or above not followed "
         "(misc/loop, and 1 more), 2 folders reached again (searched once), 4 hidden entries skipped"},
        {"other files, the largest groups named", true,
         [](Tally& t) {
             // Suffixes group without regard to case: 100 .MOV + 50 .mov = 150. That makes five
             // groups, so three are named and the rest summed: 12 + 6 + 4 = 22, out of 412 in all.
             t.found = t.good = 2;
             Others(t, "a.xmp", 200);
             Others(t, "b.MOV", 100);
             Others(t, "c.mov", 50);
             Others(t, "d.txt", 40);
             Others(t, "e.json", 12);
             Others(t, "f", 6);
             Others(t, "g.\x1b[31m", 4);  // no suffix: nothing odd reaches the terminal
         },
         "2 pictures, 412 other files: 200 .xmp, 150 .mov, 40 .txt and 22 more"},
        {"four groups, all named", true,
         [](Tally& t) {
             // One group fewer than above: with four, all are named and no "and N more" follows.
             t.found = t.good = 1;
             for (const char* name : {"a.b", "a.c", "a.d", "a.e"}) t.AddOther(name);
         },
         "1 picture, 4 other files: 1 .b, 1 .c, 1 .d, 1 .e"},
        {"ended in the search", false,
         [](Tally& t) {
             // searchDone is left unset, so the line speaks of the part searched; with the round
             // not done it gives found, not good.
             t.found = 3;
             t.count[size_t(PictureFailure::Damaged)] = 1;
         },
         "3 picture files found in the part searched, 1 file left out (1 damaged or cut short)"},
        {"ended after the search", false,
         [](Tally& t) {
             t.searchDone = true;
             t.found = 1;
         },
         "1 picture file found"},
        {"ended after a search that found none", false,
         [](Tally& t) {
             t.searchDone = true;
             Others(t, "a.txt", 2);
         },
         "no picture files found, 2 other files: 2 .txt"},
    };
    return cases;
}

class SummaryWording : public ::testing::TestWithParam<WordingCase> {};

TEST_P(SummaryWording, SaysAllItFound) {
    const WordingCase& c = GetParam();
    Tally tally;
    // Set here for all cases, since none of the fills does it.
    tally.rootOpened = true;
    c.fill(tally);
    EXPECT_EQ(SummaryLine("pics", tally, c.roundDone), std::string("vitrelle: pics: ") + c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryWording, ::testing::ValuesIn(WordingCases()),
                         [](const ::testing::TestParamInfo<WordingCase>& info) {
                             std::string name;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants them unique, so two labels must not differ in
                             // punctuation alone. The cast keeps isalnum defined for negative
                             // chars.
                             for (const char* p = info.param.label; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SummaryWording, TheOtherFilesTellApartAtMostTheirGroupsAndCountTheRest) {
    Tally tally;
    // Every suffix is new: the first kSuffixGroups get a group each, the last 10 are only counted
    // as ungrouped, and the total still includes them.
    for (size_t i = 0; i < Tally::kSuffixGroups + 10; ++i) tally.AddOther("f.s" + std::to_string(i));
    EXPECT_EQ(tally.otherSuffixes.size(), Tally::kSuffixGroups);
    EXPECT_EQ(tally.otherUngrouped, 10u);
    EXPECT_EQ(tally.otherFiles, Tally::kSuffixGroups + 10);
}

// A decode that opens nothing: what is not a regular file fails as the
// decoder program says it does, the rest "decodes".
PictureFailure StatDecode(const char* path, unsigned, SquarePicture* out, int* error) {
    // stat follows links, so a dangling one fails with ENOENT, while a FIFO or socket is told by
    // its mode without an open that could block.
    struct stat info {};
    if (stat(path, &info) != 0) {
        *error = errno;
        return PictureFailure::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) return PictureFailure::NotAFile;
    out->side = 1;
    out->channels = 4;
    out->pixels.assign(4, 0);
    return PictureFailure::None;
}

// Every path below `root`, links themselves, for handing the tree over.
std::vector<std::string> TreePaths(const std::string& root) {
    std::vector<std::string> paths{root};
    // The iterator does not enter linked folders by default, so misc/loop is listed but cannot
    // send the walk round in circles.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) paths.push_back(entry.path());
    return paths;
}

// A picture folder beside a tree of other things, with a FIFO, a socket and
// a dangling link among its picture names, an unreadable folder, a chain of
// folders one deeper than the limit, a hidden file, other files, a link to
// a folder elsewhere (followed) and one back up to the folder holding both
// (not followed: the tree beside stays unread).
TEST(PictureSearchTest, ATreeOfEverythingButPicturesIsCountedAndStaysInside) {
    test::TempDir dir("search");
    const std::string base = dir.path(), pics = base + "/pics";
    for (const std::string& path : {pics + "/a.jpg", pics + "/b.png", pics + "/private/hidden-by-mode.jpg",
                                    base + "/beside/never.jpg", base + "/drive/far.jpg", pics + "/notes.txt",
                                    pics + "/clip.mov", pics + "/misc/CLIP2.MOV", pics + "/old.tga",
                                    pics + "/.secret.jpg"})
        test::WriteFile(path, "x");
    std::string chain = pics;
    // Level 33 is one past the limit: its folder is counted as too deep and p33.jpg is never
    // found.
    for (int level = 1; level <= 33; ++level) {
        chain += "/c";
        test::WriteFile(chain + "/p" + std::to_string(level) + ".jpg", "x");
    }
    ASSERT_TRUE(test::MakeFifo(pics + "/fifo.jpg"));
    ASSERT_TRUE(test::MakeSocket(pics + "/socket.jpg")) << "the path is too long for a socket: " << pics;
    ASSERT_TRUE(test::MakeDanglingLink(pics + "/gone.jpg"));
    ASSERT_EQ(symlink("../drive", (pics + "/photos").c_str()), 0);
    // Seen from pics/misc this leads to base, above the searched folder; following it would bring
    // in beside/never.jpg.
    ASSERT_EQ(symlink("../..", (pics + "/misc/loop").c_str()), 0);

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // Listed before the chmod, as walking into a folder of mode 0 throws for an ordinary user.
    const std::vector<std::string> handOver = TreePaths(base);
    ASSERT_EQ(chmod((pics + "/private").c_str(), 0), 0);
    // The superuser can read a folder of mode 0 all the same, so the search has to run without
    // privileges for "private" to fail.
    const bool ran = test::AsUnprivileged(handOver, [&] {
        std::string said;
        PictureFeedOptions options;
        options.folder = pics;
        options.suffixes = {".jpg", ".png"};
        options.decode = &StatDecode;
        options.searchFirst = true;
        // Above the 35 pictures of the tree, so that each comes once: the loop below has no limit
        // of its own and ends only when WaitReady returns false.
        options.keepsAll = 100;
        options.report = [&said](const std::string& line) { said += line + "\n"; };
        {
            // The feed ends within this block, so a line reported at its end would still be in the
            // text written below.
            PictureFeed feed(options);
            SquarePicture picture;
            int pictures = 0;
            while (feed.WaitReady(&picture)) ++pictures;
            said += std::to_string(pictures) + " taken\n";
        }
        // Nobody reads until the callback has returned, so the text must fit in the pipe's buffer.
        return write(out[1], said.data(), said.size()) == ssize_t(said.size());
    });
    // Closed before reading: while this process held a write end, read would never report the end
    // of the text.
    close(out[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof(buffer))) > 0;) said.append(buffer, size_t(n));
    close(out[0]);
    // Checked only after the pipe is drained, so a failure can show what was said.
    ASSERT_TRUE(ran) << said;
    // a, b, photos/far and the chain's 32 within the limit.
    EXPECT_EQ(said, "vitrelle: " + pics +
                        ": 35 pictures, 3 files left out (2 not plain files, 1 unreadable: No such file or "
                        "directory), 1 folder unreadable (private: Permission denied), 1 folder deeper than 32 "
                        "levels not searched, 1 link to this folder or above not followed (misc/loop), 1 hidden "
                        "entry skipped, 4 other files: 2 .mov, 1 .tga, 1 .txt\n35 taken\n");
}

}  // namespace
}  // namespace vitrelle
