// Behind a lower scale the snowflakes are drawn at the window's size only
// while their outlines cover a small share of the window, with a margin
// between stopping and starting again, so that flakes drifting about the
// limit keep one look.
#include <gtest/gtest.h>

#include <vector>

#include "WindowFlakes.h"

namespace {

TEST(WindowFlakesBudget, StopsPastAnEighthAndStartsAgainBelowATenth)
{
    const glm::uvec2 window(400, 200); // 80,000 pixels: an eighth is 10,000, a tenth 8,000
    struct Case {
        uint32_t flakeSide; // ten square flakes of this side
        bool drawnLastFrame, drawn;
    };
    const Case cases[] = {
        {23, false, true},  // 5,290 pixels: about ordinary play
        {28, false, true},  // 7,840
        {29, false, false}, // 8,410: past a tenth, not drawn before
        {29, true, true},   // but within an eighth
        {31, true, true},   // 9,610
        {32, true, false},  // 10,240: past an eighth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.flakeSide << ", drawn last frame " << c.drawnLastFrame);
        std::vector<FlakeOutline> flakes;
        for (uint32_t i = 0; i < 10; ++i)
            flakes.push_back({i, glm::uvec2(0), glm::uvec2(c.flakeSide - 1)});
        EXPECT_EQ(flakesWithinBudget(flakes, window, c.drawnLastFrame), c.drawn);
    }
}

} // namespace
