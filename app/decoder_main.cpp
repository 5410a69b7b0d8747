// vitrelle-decode: one picture of a user's folder decoded in a process of
// its own, for the saver (pictures/decoder_process.h).
#include "pictures/decoder_process.h"

int main(int argc, char** argv) { return vitrelle::RunDecoderProgram(argc, argv, &vitrelle::DecodeSquarePicture); }
