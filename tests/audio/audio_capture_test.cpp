// What the player hears: OpenAL Soft's wave writer records the voice's
// output in real time, and each test reads the recording back after audio
// is shut down (the writer completes the file when its device closes).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <allegro5/allegro.h>
#include <allegro5/allegro_audio.h>
#include <gtest/gtest.h>

#include "Audio.h"
#include "TestAudioShutdown.h"

// Allegro's OpenAL driver never frees the record of the thread it starts
// for each voice (200 bytes per voice): not ours to fix, so LeakSanitizer
// is told to let it pass.
extern "C" const char* __lsan_default_suppressions() { return "leak:al_create_thread\n"; }

namespace {

using namespace std::chrono_literals;

constexpr int OUTPUT_RATE = 44100;

std::string captureDir()
{
    const char* dir = std::getenv("BRIMBLEFROST_TEST_DIR");
    return dir ? dir : "/tmp";
}
std::string capturePath() { return captureDir() + "/capture.wav"; }

// Our own sink (no dithering, so silence records as zeros), set before
// OpenAL Soft first reads its configuration.
void configureWaveWriter()
{
    const std::string conf = captureDir() + "/capture-alsoft.conf";
    FILE* f = std::fopen(conf.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "[general]\ndrivers=wave\nsample-type=int16\nchannels=stereo\nfrequency=%d\ndither=false\n"
                    "[wave]\nfile=%s\n", OUTPUT_RATE, capturePath().c_str());
    std::fclose(f);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
}

// Interleaved stereo frames of the recording's data chunk.
struct Recording {
    std::vector<int16_t> left, right;
    double seconds() const { return static_cast<double>(left.size()) / OUTPUT_RATE; }
    // First and last frame (in seconds) where either channel is not silent.
    bool soundSpan(double& first, double& last) const
    {
        size_t begin = left.size(), end = 0;
        for (size_t i = 0; i < left.size(); ++i) {
            if (left[i] != 0 || right[i] != 0) {
                begin = std::min(begin, i);
                end = i;
            }
        }
        first = static_cast<double>(begin) / OUTPUT_RATE;
        last = static_cast<double>(end) / OUTPUT_RATE;
        return begin <= end;
    }
    int peak() const
    {
        int peak = 0;
        for (size_t i = 0; i < left.size(); ++i)
            peak = std::max({peak, std::abs(int(left[i])), std::abs(int(right[i]))});
        return peak;
    }
};

double rms(const std::vector<int16_t>& s)
{
    double sum = 0.0;
    for (int16_t v : s)
        sum += double(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

bool readRecording(const std::string& path, Recording& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<unsigned char> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    const auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    // The header is WAVE_FORMAT_EXTENSIBLE: walk the chunks to `data`.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = u32(at + 4);
        if (std::string(bytes.begin() + at, bytes.begin() + at + 4) == "data") {
            const size_t end = std::min(bytes.size(), at + 8 + size_t(size));
            for (size_t i = at + 8; i + 4 <= end; i += 4) {
                out.left.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
                out.right.push_back(static_cast<int16_t>(bytes[i + 2] | bytes[i + 3] << 8));
            }
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// Each test brings audio up on the wave writer, plays, and tears it down.
class CaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        configureWaveWriter();
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, nullptr));
        al_set_config_value(al_get_system_config(), "audio", "driver", "openal");
    }
    static void TearDownTestSuite() { al_uninstall_system(); }

    void SetUp() override
    {
        ASSERT_TRUE(al_install_audio());
        audio = Audio::create();
        ASSERT_NE(audio, nullptr);
        for (uint32_t t = 0; t < AUDIO_TRACK_COUNT; ++t)
            ASSERT_EQ(audio->addTrack(trackData(AudioTrack(t)), trackSampleCount(AudioTrack(t))), int32_t(t));
    }
    void TearDown() override { shutDown(); }

    // Ends playback and closes the device, which completes the recording.
    Recording shutDown()
    {
        delete audio;
        audio = nullptr;
        Recording recording;
        if (al_is_audio_installed()) {
            uninstallTestAudio();
            EXPECT_TRUE(readRecording(capturePath(), recording));
        }
        return recording;
    }

    Audio* audio = nullptr;
};

TEST_F(CaptureTest, ThemeRecordsAsStereoMusic)
{
    audio->play(uint32_t(AudioTrack::THEME), true, 0.1f, 0.0f);
    std::this_thread::sleep_for(1200ms);
    const Recording r = shutDown();
    ASSERT_GE(r.seconds(), 0.5);
    EXPECT_GT(rms(r.left), 30.0);
    EXPECT_GT(rms(r.right), 30.0);
    EXPECT_NEAR(rms(r.left) / rms(r.right), 1.0, 0.05) << "the music is centred";
    EXPECT_LT(r.peak(), 32767) << "the music alone clips";
}

TEST_F(CaptureTest, NothingPlayingRecordsSilence)
{
    std::this_thread::sleep_for(500ms);
    const Recording r = shutDown();
    ASSERT_GE(r.seconds(), 0.2);
    EXPECT_EQ(r.peak(), 0);
}

TEST_F(CaptureTest, FullPanPutsAnEffectOnOneSide)
{
    audio->play(uint32_t(AudioTrack::TING), false, 1.5f, panForX(8.0f));
    std::this_thread::sleep_for(500ms);
    const Recording r = shutDown();
    EXPECT_GT(rms(r.right), 100.0);
    EXPECT_LT(rms(r.left), rms(r.right) * 0.01);
}

// The fire loops past the end of its clip and falls silent once its
// fireball is removed.  A loaded machine can make the wave writer skip, so
// only the span of sound is measured, not where it sits in the file.
TEST_F(CaptureTest, ObjectLoopPlaysUntilItsObjectIsRemoved)
{
    audio->playForObject(21, uint32_t(AudioTrack::FIRE), 1.0f, true);
    std::this_thread::sleep_for(4000ms);
    audio->instances.removeAll({21});
    std::this_thread::sleep_for(800ms);
    const Recording r = shutDown();
    double first = 0.0, last = 0.0;
    ASSERT_TRUE(r.soundSpan(first, last));
    const double clipSeconds = trackSampleCount(AudioTrack::FIRE) / 11025.0;
    EXPECT_GT(last - first, clipSeconds + 0.5) << "the loop stopped after one pass";
    EXPECT_GT(r.seconds() - last, 0.25) << "still burning after removal";
}

// The loudest moment the game can make: every track at once at the gains
// the game plays it, with a fire loop at full gain for every fireball there
// can be and the panned effects all on one side, over the music.  Loud, but
// never at full scale, where the voice would clip.
TEST_F(CaptureTest, EveryTrackAtOnceStaysBelowFullScale)
{
    audio->play(uint32_t(AudioTrack::THEME), true, 0.1f, 0.0f);
    audio->play(uint32_t(AudioTrack::FOOTSTEPS), false, 5.0f, 1.0f);
    audio->play(uint32_t(AudioTrack::SIZZLE), false, 1.0f, 1.0f);
    audio->play(uint32_t(AudioTrack::THROW), false, 1.0f, 1.0f);
    audio->play(uint32_t(AudioTrack::TING), false, 1.5f, 1.0f);
    for (ObjectId fireball = 0; fireball < MAX_FIREBALLS; ++fireball)
        audio->playForObject(fireball, uint32_t(AudioTrack::FIRE), 1.0f, true);
    audio->play(uint32_t(AudioTrack::HOORAY), false, 1.0f, 0.0f);
    std::this_thread::sleep_for(1500ms);
    const Recording r = shutDown();
    ASSERT_GE(r.seconds(), 0.5);
    EXPECT_LT(r.peak(), 32767);
    EXPECT_GT(r.peak(), 16384) << "the loudest moment is not loud";
}

TEST(AudioWithoutDriver, CreationFailsInsteadOfCrashing)
{
    ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, nullptr));
    ASSERT_FALSE(al_is_audio_installed());
    EXPECT_EQ(Audio::create(), nullptr);
    al_uninstall_system();
}

} // namespace
