// The font tool's output must come back byte for byte through Dear ImGui's
// own decoder, which is what the game uses to load its fonts.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "FontCompression.h"
#include "Ui.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readAsset(const std::string& name)
{
    Bytes data;
    const std::string path = std::string(BRIMBLEFROST_SOURCE_DIR) + "/assets/fonts/" + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return data;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        data.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return data;
}

// Adds the text as a font and reads back the bytes the atlas decompressed;
// the font is not parsed until the atlas is built, so any bytes will do.
Bytes decodeWithImGui(const std::string& base85)
{
    ImFontAtlas atlas;
    atlas.AddFontFromMemoryCompressedBase85TTF(base85.c_str(), 20.0f);
    const ImFontConfig& config = atlas.ConfigData.back();
    const uint8_t* data = static_cast<const uint8_t*>(config.FontData);
    return Bytes(data, data + config.FontDataSize);
}

Bytes pseudoRandomBytes(size_t size, uint32_t seed)
{
    Bytes data(size);
    for (uint8_t& b : data) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return data;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RoundTripCase {
    const char* name;
    Bytes data;
};

std::vector<RoundTripCase> roundTripCases()
{
    const Bytes noise = pseudoRandomBytes(600000, 7);
    return {
        {"title font", readAsset("LeckerliOne-Regular.ttf")},
        {"menu font", readAsset("Quicksand-Regular.ttf")},
        {"one byte", Bytes{0x5C}},
        {"three bytes, one short of a word", Bytes{1, 2, 3}},
        {"long run", Bytes(300000, 0)},
        {"runs of every length", [] {
             Bytes d;
             for (int n = 1; n < 400; ++n)
                 d.insert(d.end(), static_cast<size_t>(n), static_cast<uint8_t>(n));
             return d;
         }()},
        // Incompressible stretches need the long literal codes; the repeat
        // lies beyond 512 KiB and needs the far match codes.
        {"noise repeated far away", concat(noise, noise)},
        {"noise repeated close by", concat(pseudoRandomBytes(20000, 3), pseudoRandomBytes(20000, 3))},
    };
}

TEST(FontCompression, RoundTripsThroughImGuisDecoder)
{
    for (const RoundTripCase& c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.data.empty());
        std::string text;
        ASSERT_TRUE(compressToBase85(c.data.data(), c.data.size(), text));
        EXPECT_EQ(text.size() % 5, 0u);
        EXPECT_EQ(text.find('\\'), std::string::npos);
        EXPECT_TRUE(decodeWithImGui(text) == c.data);
    }
}

TEST(FontCompression, CompressesRunsAndFonts)
{
    const Bytes run(300000, 0);
    Bytes packed;
    ASSERT_TRUE(stbCompress(run.data(), run.size(), packed));
    EXPECT_LT(packed.size(), 100u);

    const Bytes font = readAsset("Quicksand-Regular.ttf");
    ASSERT_TRUE(stbCompress(font.data(), font.size(), packed));
    EXPECT_LT(packed.size(), font.size() * 3 / 4);
}

// Dear ImGui refuses a font of zero bytes, so the tool refuses to make one.
TEST(FontCompression, RefusesEmptyInput)
{
    std::string text = "untouched";
    const uint8_t nothing = 0;
    EXPECT_FALSE(compressToBase85(&nothing, 0, text));
    EXPECT_EQ(text, "untouched");
}

TEST(FontCompression, EmbeddedFontsAreTheAssets)
{
    EXPECT_TRUE(decodeWithImGui(titleFontBase85()) == readAsset("LeckerliOne-Regular.ttf"));
    EXPECT_TRUE(decodeWithImGui(menuFontBase85()) == readAsset("Quicksand-Regular.ttf"));
}

} // namespace
