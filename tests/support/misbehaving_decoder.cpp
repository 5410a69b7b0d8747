// A decoder program for the tests alone, with the real one's limits and
// result: files named crash*, hog* and hang* make it crash, take address
// space until none is left, or wait for ever; any other file is decoded.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pictures/decoder_process.h"

namespace {

// Kept here so that the allocations cannot be left out.
std::vector<std::unique_ptr<char[]>> gTaken;

vitrelle::PictureFailure Misbehave(const char* path, unsigned maxSide, vitrelle::SquarePicture* out, int* error) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.rfind("crash", 0) == 0) raise(SIGSEGV);
    if (name.rfind("hog", 0) == 0) {
        // Untouched blocks: address space, not memory, runs out.
        for (;;) gTaken.emplace_back(new char[size_t(64) << 20]);
    }
    if (name.rfind("hang", 0) == 0) {
        for (;;) pause();
    }
    return vitrelle::DecodeSquarePicture(path, maxSide, out, error);
}

}  // namespace

int main(int argc, char** argv) { return vitrelle::RunDecoderProgram(argc, argv, &Misbehave); }
