/*
 * Pins the generator's state words and first draws to fixed numbers, so a change to seeding or
 * drawing shows at once. The derived draws are checked against the raw ones or their bounds, and
 * two generators with one seed must stay in step.
 */
#include "random/mersenne.h"

#include <gtest/gtest.h>

TEST(Mersenne, SeedOneStateAndFirstDraws) {
  TRandomMersenne r;
  r.RandomInit(1);
  EXPECT_EQ(r.stateWord(0), 0x01C8E814u);
  EXPECT_EQ(r.stateWord(1), 0x9B6D29A3u);
  EXPECT_EQ(r.stateWord(2), 0xD808225Eu);
  EXPECT_EQ(r.BRandom(), 2258625865u);
  EXPECT_EQ(r.BRandom(), 4233392635u);
  EXPECT_EQ(r.BRandom(), 1874677523u);
}

TEST(Mersenne, SeedZeroFirstDraw) {
  TRandomMersenne r;
  r.RandomInit(0);
  EXPECT_EQ(r.BRandom(), 181098056u);
}

TEST(Mersenne, RandomIsDrawTimesTwoToMinus32) {
  TRandomMersenne r;
  r.RandomInit(1);
  // A raw draw is below 2 to the 32, so the quotient stays below 1.
  EXPECT_DOUBLE_EQ(r.Random(), 2258625865.0 / 4294967296.0);
  EXPECT_NEAR(2258625865.0 / 4294967296.0, 0.525877313921228, 1e-15);
}

TEST(Mersenne, IRandomRanges) {
  TRandomMersenne r;
  r.RandomInit(7);
  // An upper bound below the lower one gives INT32_MIN instead of a draw.
  EXPECT_EQ(r.IRandom(5, 4), INT32_MIN);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(r.IRandom(3, 3), 3);
  for (int i = 0; i < 1000; ++i) {
    int32_t v = r.IRandom(-2, 2);
    EXPECT_GE(v, -2);
    EXPECT_LE(v, 2);
  }
  // The whole 32-bit range does not overflow.
  for (int i = 0; i < 100; ++i) r.IRandom(INT32_MIN, INT32_MAX);
}

TEST(Mersenne, SameSeedSameSequenceAcrossRegeneration) {
  TRandomMersenne a, b;
  a.RandomInit(12345);
  b.RandomInit(12345);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(a.BRandom(), b.BRandom());
}
