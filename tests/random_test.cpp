/*
 * Pins the random generator to known numbers: first the raw 15-bit sequence for a seed, then, with
 * scripted numbers in its place, the fractions, whole numbers and coin flips made from them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/random.h"
#include "tests/support/scripted_random.h"

namespace vitrelle {
namespace {

TEST(Random, FirstOutputsMatchTheClassicGenerator) {
    SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(Rand15(), value);
}

TEST(Random, SameSeedSameSequence) {
    SeedRandom(1766198400u);
    int first[50];
    for (int& v : first) v = Rand15();
    SeedRandom(1766198400u);
    for (int v : first) EXPECT_EQ(Rand15(), v);
}

TEST(Random, OutputsStayWithinFifteenBits) {
    SeedRandom(7);
    int lowest = kRandMax, highest = 0;
    // 200000 draws over 32768 values make about six of each, enough to expect both ends.
    for (int i = 0; i < 200000; ++i) {
        const int v = Rand15();
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, kRandMax);
}

TEST(Random, UnitRandomIsTheDoubleProductAndNeverOne) {
    test::ScriptedRandom script{0, 1, 32767};
    EXPECT_EQ(UnitRandom(), 0.0);
    EXPECT_EQ(UnitRandom(), 32769.0 / 1073741824.0);
    const double top = UnitRandom();
    // 32767 x 32769 is 2^30 - 1, so the top draw stays just under 1.
    EXPECT_EQ(top, 1.0 - 1.0 / 1073741824.0);
    EXPECT_LT(top, 1.0);
    // Rounded to float the top value would be exactly 1.
    EXPECT_EQ(static_cast<float>(top), 1.0f);
}

TEST(Random, RandomBelowStaysBelowAndCoinIsFair) {
    test::ScriptedRandom script{32767};
    for (int k : {1, 2, 7, 10, 120, 1000, 32768}) EXPECT_EQ(RandomBelow(k), k - 1) << "k=" << k;

    // The neighbours on either side of one half: 0 to 16383 give true, exactly half of the 32768
    // numbers.
    test::ScriptedRandom halves{16383, 16384};
    EXPECT_TRUE(FairCoin());   // 2 * 0.49998... truncates to 0
    EXPECT_FALSE(FairCoin());  // 2 * 0.50001... truncates to 1
}

}  // namespace
}  // namespace vitrelle
