#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "MovingTiles.h"
#include "StarField.h"

// A glint's pixel marks every tile that shows it, as KeptTiles places the
// tiles: in a picture of 100 x 72 (7 x 5 tiles) the last column starts at
// x 84 and the last row at y 56, over the column and row before them, so a
// pixel there lies in two tiles, or four in the corner.
TEST(StarFieldTiles, AGlintMarksEveryTileThatShowsIt)
{
    const glm::uvec2 size{100u, 72u};
    ASSERT_EQ(tileCount(size), glm::uvec2(7u, 5u));
    struct Case {
        glm::uvec2 pixel;
        std::set<uint32_t> tiles; // row * 7 + column
    };
    const Case cases[] = {
        {{70u, 10u}, {4u}},                          // inside one tile
        {{83u, 10u}, {5u}},                          // just left of the last column
        {{84u, 10u}, {5u, 6u}},                      // in the column before and the last
        {{99u, 71u}, {4u * 7u + 6u}},                // the top right pixel: the last tile alone
        {{90u, 60u}, {3u * 7u + 5u, 3u * 7u + 6u, 4u * 7u + 5u, 4u * 7u + 6u}},
        {{15u, 56u}, {3u * 7u, 4u * 7u}},            // the last row's first pixel row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel.x << ", " << c.pixel.y);
        std::vector<uint8_t> marks(35, 0);
        markTilesOfPixel(marks, size, c.pixel);
        std::set<uint32_t> marked;
        for (uint32_t t = 0; t < marks.size(); ++t)
            if (marks[t])
                marked.insert(t);
        EXPECT_EQ(marked, c.tiles);
    }
}
