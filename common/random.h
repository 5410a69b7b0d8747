// The process-wide 15-bit pseudo-random generator (integers 0 to 32767) with the
// classic C library's behaviour, and the helpers built on it. glibc's rand()
// yields 31 bits, so the generator is kept here rather than borrowed.
#pragma once

#include <cstdint>

namespace vitrelle {

constexpr int kRandMax = 32767;

// 3.0518509e-05f, the float nearest 1/32767 (exactly 32769 / 2^30).
constexpr float kUnitRandomScale = 3.0518509e-05f;

// Replaces the built-in generator, for tests that script the numbers drawn.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int Next() = 0;  // 0 to kRandMax
};

void SeedRandom(uint32_t seed);
int Rand15();

// Installs a replacement source (nullptr restores the built-in generator) and
// returns the previous one.
RandomSource* SetRandomSource(RandomSource* source);

// Rand15() times kUnitRandomScale, the product kept in double: [0, 1 - 2^-30].
inline double UnitRandom() { return Rand15() * static_cast<double>(kUnitRandomScale); }

// An integer in [0, k): k times UnitRandom, truncated from the double product.
inline int RandomBelow(int k) { return static_cast<int>(k * UnitRandom()); }

// True when RandomBelow(2) is 0.
inline bool FairCoin() { return RandomBelow(2) == 0; }

}  // namespace vitrelle
