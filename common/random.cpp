#include "common/random.h"

namespace vitrelle {
namespace {

uint32_t gState = 1;  // the C library's state before any seeding
RandomSource* gSource = nullptr;

}  // namespace

void SeedRandom(uint32_t seed) { gState = seed; }

int Rand15() {
    if (gSource != nullptr) return gSource->Next();
    gState = gState * 214013u + 2531011u;
    return static_cast<int>((gState >> 16) & 0x7FFFu);
}

RandomSource* SetRandomSource(RandomSource* source) {
    RandomSource* previous = gSource;
    gSource = source;
    return previous;
}

}  // namespace vitrelle
