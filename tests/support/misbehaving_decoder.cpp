// A decoder program for the tests alone, with the real one's limits and
// result: files named crash*, hog* and hang* make it crash, take address
// space until none is left, or wait for ever; for files named alone* it
// first checks that it holds no descriptor but its standard three and no
// environment but the sanitizers' options (Damaged if it does); any other
// file is decoded.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pictures/decoder_process.h"

extern char** environ;

namespace {

bool Alone() {
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::string(*entry).find("SAN_OPTIONS=") == std::string::npos) return false;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return false;
    int others = 0;
    while (const dirent* entry = readdir(fds)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "0" && name != "1" && name != "2" &&
            name != std::to_string(dirfd(fds)))
            ++others;
    }
    closedir(fds);
    return others == 0;
}

// Kept here so that the allocations cannot be left out.
std::vector<std::unique_ptr<char[]>> gTaken;

vitrelle::PictureFailure Misbehave(const char* path, unsigned maxSide, vitrelle::SquarePicture* out, int* error) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.rfind("crash", 0) == 0) {
        // Killed by the signal as an unsanitized build is, without the
        // sanitizers' report, which can outlast the test's time limit.
        signal(SIGSEGV, SIG_DFL);
        raise(SIGSEGV);
    }
    if (name.rfind("hog", 0) == 0) {
        // Untouched blocks: address space, not memory, runs out.
        for (;;) gTaken.emplace_back(new char[size_t(64) << 20]);
    }
    if (name.rfind("hang", 0) == 0) {
        for (;;) pause();
    }
    if (name.rfind("alone", 0) == 0 && !Alone()) return vitrelle::PictureFailure::Damaged;
    return vitrelle::DecodeSquarePicture(path, maxSide, out, error);
}

}  // namespace

int main(int argc, char** argv) { return vitrelle::RunDecoderProgram(argc, argv, &Misbehave); }
