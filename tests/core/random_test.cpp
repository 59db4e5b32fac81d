/*
 * Pins the generator's first four draws for seed 6, and checks that reseeding repeats a run of a
 * thousand draws, each between 0 and RANDOM_MAX.
 */
#include <gtest/gtest.h>

#include "Random.h"

TEST(Random, SeedSixGivesTheLevelsFirstDraws)
{
    randomSeed(6);
    const int expected[] = {58, 6673, 30119, 15745};
    for (int value : expected)
        EXPECT_EQ(randomDraw(), value);
}

TEST(Random, DrawsStayInRangeAndRepeatAfterReseeding)
{
    randomSeed(123);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        first.push_back(randomDraw());
        ASSERT_GE(first.back(), 0);
        ASSERT_LE(first.back(), RANDOM_MAX);
    }
    randomSeed(123);
    for (int value : first)
        ASSERT_EQ(randomDraw(), value);
}
