// Pictures decoded in a process of their own (Linux): the codecs run on
// every file a user's folder holds, and a fault in any of them must cost one
// picture, never the saver. The saver starts the decoder program once per
// picture; the program limits itself (address space, CPU time, no core
// file) before it opens the file, decodes it with DecodeSquarePicture and
// writes the square to its standard output, a pipe the saver reads with a
// wall-clock limit. A decoder that crashes is counted as damaged, one that
// runs out of memory or time as such.
#pragma once

// The sanitizers reserve terabytes of address space before main: their
// builds set the decoder no address-space limit, and keep its standard error
// for their reports.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VITRELLE_SANITIZED 1
#endif

#include <cstdint>
#include <string>

#include "pictures/square_picture.h"

namespace vitrelle {

// The decoder program's file name, beside the saver's own.
extern const char* const kDecoderProgramName;

// The decoder's own limits. Its address space: the peak of the largest
// pictures accepted, measured on the program (on 4 CPUs, a file's bytes
// held twice while it decodes): a 50-megapixel 4:4:4 AVIF of 255 MB
// 1,354 MB, the same as HEIC 1,147 MB, a 12000 x 9000 4:4:4 progressive
// JPEG 657 MB, a 255 MB WebP of that size 537 MB, a baseline JPEG or a PNG
// 39 MB (a 250-megapixel baseline JPEG 36 MB), an SVG with text drawn at
// 1024 pixels 144 MB; with a third to spare for other builds of the
// libraries.
constexpr uint64_t kDecoderAddressSpaceBytes = uint64_t(1792) << 20;
// CPU seconds, all its threads together; the slowest of those pictures
// takes 9.
constexpr unsigned kDecoderCpuSeconds = 30;
// The saver's wall-clock limit on one decoder, in milliseconds: a hung file
// system or a decoder that waits costs this much, once per file.
constexpr int kDecoderWallMillis = 20000;

// What the program writes before the pixels (native byte order: both ends
// are the same machine): then side x side x channels bytes, rows as in
// SquarePicture.
struct DecoderResultHeader {
    int32_t failure;  // a PictureFailure
    int32_t systemError;
    uint32_t side;
    uint32_t channels;
};

// The decoder program's main: `PROGRAM FILE MAX_SIDE`. Sets the limits,
// decodes FILE with `decode` and writes the result to standard output;
// status 0 when it was written. Tests give a decode of their own.
int RunDecoderProgram(int argc, char** argv, SquareDecodeFn decode);

struct DecoderProgram {
    std::string path;  // the program to run
    int wallMillis = kDecoderWallMillis;
};

// The decoder program beside the running program (/proc/self/exe's folder).
std::string DecoderBesideProgram();

// Runs the program on one file: the result as DecodeSquarePicture gives it
// (out's storage is reused), or Damaged (it crashed or wrote no result),
// OutOfMemory, TooSlow (killed at the wall-clock limit). A program that
// cannot be started is said once on standard error, and the file counted
// as unreadable with that error. Never waits beyond the wall-clock limit
// and leaves no file descriptor behind; a decoder that does not die when
// killed (stuck in a hung file system) is reaped by a later call.
PictureFailure DecodeInDecoderProgram(const DecoderProgram& program, const char* path, unsigned maxSide,
                                      SquarePicture* out, int* systemError);

// A decode function for the picture feed that runs `program`.
PictureDecodeFn DecoderProgramDecode(DecoderProgram program);

}  // namespace vitrelle
