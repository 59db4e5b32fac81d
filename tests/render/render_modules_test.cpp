// What the renderer can be checked for without a GPU: the embedded SPIR-V
// modules, the noise texels and the bloom level sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EmbeddedShaders.h"
#include "Graphics.h"
#include "RenderResources.h"
#include "Scene.h"

namespace {

// Checks shader words, noise bytes and level arithmetic on the CPU, mostly against tables of
// expected values. The shader tests share one small reader: readModule steps through a module's
// instructions, literalString unpacks the strings it meets, and contains searches the names it
// collected. The reader reports a malformed module through a flag rather than an assertion, so a
// test must look at that flag before it relies on the other facts. The level tests take some sizes
// from a Graphics object and the rest from free functions.
constexpr uint32_t SPIRV_MAGIC = 0x07230203u;
constexpr uint32_t OP_SOURCE_CONTINUED = 2;
constexpr uint32_t OP_SOURCE = 3;
constexpr uint32_t OP_NAME = 5;
constexpr uint32_t OP_ENTRY_POINT = 15;

// Characters are packed four to a word, the first in the lowest byte: 0x6E69616D gives "main".
// Reading ends at the first zero byte or after `count` words, so `count` may reach past the string
// but not past the module.
std::string literalString(const uint32_t* words, uint32_t count)
{
    std::string text;
    for (uint32_t i = 0; i < count * 4; ++i) {
        const char c = static_cast<char>((words[i / 4] >> (8 * (i % 4))) & 0xFFu);
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

// The parts of a module the renderer and the driver depend on.
struct ModuleFacts {
    // Cleared at the first bad length; facts gathered before that point stay filled in.
    bool wellFormed = true;
    uint32_t version = 0;
    std::vector<std::pair<uint32_t, std::string>> entryPoints; // execution model, name
    std::vector<std::string> names;                            // OpName
    bool carriesSourceText = false;
};

ModuleFacts readModule(const EmbeddedShader& shader)
{
    ModuleFacts facts;
    const uint32_t* w = shader.code;
    // The length is tested first so that w[0] is not read from an empty module. The header takes
    // five words, which is why the walk below starts at 5.
    if (shader.codeWords < 5 || w[0] != SPIRV_MAGIC) {
        facts.wellFormed = false;
        return facts;
    }
    facts.version = w[1];
    for (uint32_t at = 5; at < shader.codeWords;) {
        // An instruction's first word has its length, this word included, in the high half and its
        // opcode in the low half: 0x00050005 is an OpName of five words.
        const uint32_t count = w[at] >> 16;
        const uint32_t opcode = w[at] & 0xFFFFu;
        // A zero length would hold the loop at the same word for ever; one reaching past the end
        // would have operands read outside the array.
        if (count == 0 || at + count > shader.codeWords) {
            facts.wellFormed = false;
            return facts;
        }
        // Word 1 is the execution model, word 2 the function's id, and the name starts at word 3.
        // The ids after the name are included in the count, but the name's zero byte stops the
        // reading before them.
        if (opcode == OP_ENTRY_POINT)
            facts.entryPoints.emplace_back(w[at + 1], literalString(w + at + 3, count - 3));
        else if (opcode == OP_NAME)
            facts.names.push_back(literalString(w + at + 2, count - 2));
        // OpSource is language, version, then an optional file and text.
        else if ((opcode == OP_SOURCE && count > 4) || opcode == OP_SOURCE_CONTINUED)
            facts.carriesSourceText = true;
        at += count;
    }
    return facts;
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& n : names)
        if (n == name)
            return true;
    return false;
}

TEST(EmbeddedShaderTable, HoldsTheTwelveModulesInOrder)
{
    const char* expected[EMBEDDED_SHADER_COUNT] = {
        "blur.frag",         "downsample.frag",   "flake_bright.frag",  "flake_patterns.frag",
        "fullscreen_quad.vert", "output.frag",    "scene.frag",         "sky_stars.frag",
        "snow_sprites.vert", "snow_sprites.frag", "window_flakes.vert", "window_flakes.frag"};
    // SPIR-V's execution models: 0 is vertex, 4 is fragment. The next test compares the same field
    // with what the module itself declares.
    const uint8_t stages[EMBEDDED_SHADER_COUNT] = {4, 4, 4, 4, 0, 4, 4, 4, 0, 4, 0, 4};
    const EmbeddedShader* table = embeddedShaders();
    for (uint32_t i = 0; i < EMBEDDED_SHADER_COUNT; ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_STREQ(table[i].name, expected[i]);
        EXPECT_STREQ(table[i].entryPoint, "main");
        EXPECT_EQ(table[i].stage, stages[i]);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(table[i].code) % 4, 0u);
    }
}

TEST(EmbeddedShaderTable, ModulesAreOpenGlSpirv10WithNamesButNoSource)
{
    const EmbeddedShader* table = embeddedShaders();
    for (uint32_t i = 0; i < EMBEDDED_SHADER_COUNT; ++i) {
        SCOPED_TRACE(table[i].name);
        const ModuleFacts facts = readModule(table[i]);
        // Fatal, as is the check on the number of entry points, because the lines after them index
        // entryPoints[0].
        ASSERT_TRUE(facts.wellFormed);
        // The major version is in bits 16 to 23 and the minor in bits 8 to 15, so this is 1.0.
        EXPECT_EQ(facts.version, 0x00010000u);
        ASSERT_EQ(facts.entryPoints.size(), 1u);
        EXPECT_EQ(facts.entryPoints[0].first, table[i].stage);
        EXPECT_EQ(facts.entryPoints[0].second, "main");
        EXPECT_TRUE(contains(facts.names, "main"));
        if (table[i].stage != 0) {
            // Every fragment module reads the noise texture or a resolution.
            EXPECT_TRUE(contains(facts.names, "in_resolution") || contains(facts.names, "in_noiseTex"))
                << "debug names were stripped";
        }
        EXPECT_FALSE(facts.carriesSourceText);
    }
}

TEST(NoiseTexels, FollowMersenneTwisterSeeded5489)
{
    // v = low 16 bits of int(float(draw) * 2^-32 * 65536), stored red = low
    // byte, green = high byte; the 10000th draw is 4123659995 by the standard.
    struct Texel {
        uint32_t index;
        uint16_t value;
    };
    // The first draw is 3499211612, or 0xD091BB5C; scaling keeps its upper half, 0xD091, stored as
    // 0x91 then 0xD0. Indices count from zero, so 9999 is the 10000th draw.
    const Texel table[] = {{0, 0xD091},    {1, 0x22AE}, {2, 0xE7E1}, {3, 0xD5C3},
                           {4, 0x2082},    {5, 0xF807}, {6, 0xE9D3}, {7, 0x3895},
                           {9999, 0xF5CA}};
    const std::vector<uint8_t> texels = noiseTexels();
    ASSERT_EQ(texels.size(), 256u * 256u * 2u);
    for (const Texel& t : table) {
        SCOPED_TRACE(t.index);
        EXPECT_EQ(texels[t.index * 2], t.value & 0xFF);
        EXPECT_EQ(texels[t.index * 2 + 1], t.value >> 8);
    }
    // A generator that carried its state over from the first call would give other texels here.
    EXPECT_EQ(noiseTexels(), texels) << "the same on every run";
}

TEST(BloomLevels, HalveByIntegerShiftButNeverVanish)
{
    struct Case {
        float width, height;
        uint32_t widths[BLOOM_LEVELS], heights[BLOOM_LEVELS];
    };
    // Each level shifts the full size and drops the fraction: 1366 >> 2 is 341. A height of 9
    // gives 9 >> 4 = 0 at the last level, which is held at 1, as is a window of size 0.
    const Case cases[] = {
        {1024, 768, {1024, 512, 256, 128, 64}, {768, 384, 192, 96, 48}},
        {1366, 768, {1366, 683, 341, 170, 85}, {768, 384, 192, 96, 48}},
        {20, 9, {20, 10, 5, 2, 1}, {9, 4, 2, 1, 1}},
        {1, 1, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
        {0, 0, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
    };
    const Scene scene;
    for (const Case& c : cases) {
        Graphics graphics(scene, c.width, c.height);
        for (uint32_t level = 0; level < BLOOM_LEVELS; ++level) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", level " << level);
            EXPECT_EQ(graphics.levelSize(level).x, c.widths[level]);
            EXPECT_EQ(graphics.levelSize(level).y, c.heights[level]);
        }
    }
}

// The chain's levels are the window halved whatever the render size; the
// bright part enters at the first level no larger than itself.
TEST(BloomLevels, TheChainStartsAtTheFirstLevelNoLargerThanTheRenderSize)
{
    struct Case {
        glm::uvec2 render;
        uint32_t entry;
        glm::uvec2 entrySize;
    };
    const glm::uvec2 window(1024, 768);
    // Both axes must fit: 511 x 384 is one pixel narrower than level 1 (512 x 384), so it enters
    // at level 2. A full-size render still enters at 1, not 0. At 30 x 20 even the last level, 64
    // x 48, is too large, so level 4 is taken and cut to the render size.
    const Case cases[] = {
        {{1024, 768}, 1, {512, 384}}, {{768, 576}, 1, {512, 384}}, {{512, 384}, 1, {512, 384}},
        {{511, 384}, 2, {256, 192}},  {{512, 383}, 2, {256, 192}}, {{256, 192}, 2, {256, 192}},
        {{255, 191}, 3, {128, 96}},   {{100, 75}, 4, {64, 48}},    {{30, 20}, 4, {30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.render.x << " x " << c.render.y);
        EXPECT_EQ(bloomEntryLevel(window, c.render), c.entry);
        EXPECT_EQ(bloomLevelSize(window, c.render, 0), c.render);
        EXPECT_EQ(bloomLevelSize(window, c.render, c.entry), c.entrySize);
        EXPECT_EQ(bloomLevelSize(window, c.render, 4), glm::min(glm::uvec2(64, 48), c.render));
    }
    // Whatever the entry, the levels' weights still add up to five levels'
    // worth: the close-in blurs, the entry level's and the rest.
    for (uint32_t entry = 1; entry < BLOOM_LEVELS; ++entry) {
        SCOPED_TRACE(entry);
        // With s as the outer ring's share, entry 1 gives (1 - s) + weight + 3, so its weight has
        // to be 1 + s; entry 4 gives 2(1 - s) + weight + 0, so it has to be 3 + 2s.
        const float total = static_cast<float>(bloomNearLevels(entry)) * (1.0f - BLOOM_OUTER_RING_SHARE) +
                            bloomEntryWeight(entry) + static_cast<float>(BLOOM_LEVELS - 1 - entry);
        EXPECT_FLOAT_EQ(total, 5.0f);
    }
    EXPECT_EQ(bloomNearLevels(1), 1u);
    EXPECT_EQ(bloomNearLevels(2), 2u);
    EXPECT_EQ(bloomNearLevels(4), 2u);
}

TEST(GraphicsWithoutGl, IsMadeAndDestroyedWithoutAContext)
{
    // No GL context exists in this process: any GL call here would crash.
    const Scene scene;
    Graphics graphics(scene, 1024.0f, 768.0f);
    EXPECT_EQ(graphics.resolution, glm::vec2(1024.0f, 768.0f));
    EXPECT_EQ(graphics.sceneProgram, 0u);
    EXPECT_EQ(graphics.sceneTexture, 0u);
    // Has to cope with targets that were never created, as does the destructor when the test ends.
    graphics.destroyRenderTargets();
}

} // namespace
