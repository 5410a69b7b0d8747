// A picture of the user's as the Photos scope shows it: centre-cropped to a
// square, shrunk, upright; and why a file gave none.
#pragma once

#include <cstdint>
#include <vector>

namespace vitrelle {

enum class PictureFailure {
    None,
    Unreadable,   // opening or reading failed: the system's error is kept
    NotAFile,     // a FIFO, device, folder, or a link to nothing
    NotAPicture,  // content of no known format
    Damaged,      // truncated or corrupt
    TooLarge,     // over the pixel or memory caps
};

struct SquarePicture {
    std::vector<uint8_t> pixels;  // side x side x channels, rows bottom up
    unsigned side = 0;
    unsigned channels = 0;  // 3 (RGB) or 4 (RGBA)
};

// Where the Photos scope takes the pictures of a user's folder from. The
// frame loop calls it and must never wait, but for WaitReady.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Never waits: true when a picture was ready, swapped into *picture.
    virtual bool TakeReady(SquarePicture* picture) = 0;
    // Waits for the next picture: false when none will come.
    virtual bool WaitReady(SquarePicture* picture) = 0;
};

// Decodes the file at `path` into `out` (reusing its storage), at most
// maxSide pixels a side; *systemError gets errno for Unreadable.
using SquareDecodeFn = PictureFailure (*)(const char* path, unsigned maxSide, SquarePicture* out, int* systemError);

}  // namespace vitrelle
