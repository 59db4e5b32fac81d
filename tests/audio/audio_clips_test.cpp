// The committed sound clips as the game embeds them: format and length,
// no hard clipping, clean edges for one-shots and click-free loop seams.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Audio.h"

namespace {

struct ClipCase {
    AudioTrack track;
    const char* file;
    uint32_t samples;
    bool loops;
    float gameGain; // the loudest gain the game plays it at
};

const ClipCase CLIPS[] = {
    {AudioTrack::THEME, "theme", 713018, true, 0.1f},       {AudioTrack::FOOTSTEPS, "footsteps", 11239, false, 5.0f},
    {AudioTrack::SIZZLE, "sizzle", 6741, false, 1.0f},      {AudioTrack::THROW, "throw", 1306, false, 1.0f},
    {AudioTrack::TING, "ting", 1815, false, 1.5f},          {AudioTrack::FIRE, "fire", 24937, true, 1.0f},
    {AudioTrack::HOORAY, "hooray", 30489, false, 1.0f},
};

// Raw little-endian 16-bit samples of assets/sounds/<name>.raw.
std::vector<int16_t> readClip(const char* name, long* bytes)
{
    const std::string path = std::string(BRIMBLEFROST_SOURCE_DIR) + "/assets/sounds/" + name + ".raw";
    std::vector<int16_t> samples;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return samples;
    unsigned char pair[2];
    *bytes = 0;
    while (std::fread(pair, 1, 2, f) == 2) {
        samples.push_back(static_cast<int16_t>(pair[0] | (pair[1] << 8)));
        *bytes += 2;
    }
    if (std::fgetc(f) != EOF)
        ++*bytes;
    std::fclose(f);
    return samples;
}

int longestFullScaleRun(const std::vector<int16_t>& s)
{
    int longest = 0, run = 0;
    for (int16_t v : s) {
        run = (v >= 32767 || v <= -32767) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

double meanStep(const std::vector<int16_t>& s)
{
    double sum = 0.0;
    for (size_t i = 1; i < s.size(); ++i)
        sum += std::abs(s[i] - s[i - 1]);
    return sum / static_cast<double>(s.size() - 1);
}

int peakOf(const std::vector<int16_t>& s)
{
    int peak = 0;
    for (int16_t v : s)
        peak = std::max(peak, std::abs(int(v)));
    return peak;
}

TEST(AudioClips, MatchTheirFormatAndAreEmbeddedAsCommitted)
{
    for (const ClipCase& c : CLIPS) {
        SCOPED_TRACE(c.file);
        long bytes = 0;
        const std::vector<int16_t> file = readClip(c.file, &bytes);
        ASSERT_EQ(bytes, 2L * c.samples);
        ASSERT_EQ(trackSampleCount(c.track), c.samples);
        EXPECT_TRUE(std::equal(file.begin(), file.end(), trackData(c.track))) << "embedded under the wrong track";
    }
}

TEST(AudioClips, AreAudibleWithoutClippingAtTheGamesGains)
{
    for (const ClipCase& c : CLIPS) {
        SCOPED_TRACE(c.file);
        const std::vector<int16_t> s(trackData(c.track), trackData(c.track) + trackSampleCount(c.track));
        EXPECT_LE(longestFullScaleRun(s), 3);
        const double peakOnTheMixer = peakOf(s) / 32768.0 * c.gameGain;
        EXPECT_LE(peakOnTheMixer, 1.0) << "clips the voice when played alone";
        EXPECT_GE(peakOnTheMixer, 0.05) << "too quiet to hear";
    }
}

// A loop's last sample must lead into its first like any other step, and a
// one-shot must start and stop near zero, or the player hears a click.
TEST(AudioClips, JoinWithoutClicks)
{
    for (const ClipCase& c : CLIPS) {
        SCOPED_TRACE(c.file);
        const std::vector<int16_t> s(trackData(c.track), trackData(c.track) + trackSampleCount(c.track));
        if (c.loops) {
            EXPECT_LE(std::abs(s.front() - s.back()), 3.0 * meanStep(s));
        } else {
            EXPECT_LE(std::abs(s.front()), 64);
            EXPECT_LE(std::abs(s.back()), 64);
        }
    }
}

} // namespace
