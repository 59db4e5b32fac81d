// The audio system on a real Allegro voice (OpenAL Soft's wave writer under
// scripts/test-env.sh): track loading, one-shots and object instances,
// reclaiming finished one-shots, allocation failures and the pan rule.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <allegro5/allegro.h>
#include <allegro5/allegro_audio.h>
#include <gtest/gtest.h>

#include "Audio.h"
#include "AudioOutput.h"
#include "TestAudioShutdown.h"

// Allegro's OpenAL driver never frees the record of the thread it starts
// for each voice (200 bytes per voice): not ours to fix, so LeakSanitizer
// is told to let it pass.
extern "C" const char* __lsan_default_suppressions() { return "leak:al_create_thread\n"; }

namespace {

using namespace std::chrono_literals;

// Allegro's audio on OpenAL, installed once for the whole executable.
class AllegroAudioEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, nullptr));
        // Allegro picks the audio driver inside al_install_audio, so this setting has to come
        // after the system is installed and before the audio is.
        al_set_config_value(al_get_system_config(), "audio", "driver", "openal");
        ASSERT_TRUE(al_install_audio());
    }
    void TearDown() override
    {
        // Audio goes first, while the Allegro system it rests on is still installed.
        uninstallTestAudio();
        al_uninstall_system();
    }
};
// Registration runs during static initialisation, before any test starts. GoogleTest takes
// ownership of the environment and deletes it, so nothing here may.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new AllegroAudioEnvironment);

// Allocations made by the named Allegro function fail while it is set.
const char* failingFunction = nullptr;
// Passes straight through, as do testFree and testRealloc: failingFunction affects zeroed
// allocations alone. All four use the C heap, as Allegro's defaults do, so a block allocated under
// one interface can be freed under the other.
void* testMalloc(size_t n, int, const char*, const char*) { return std::malloc(n); }
void testFree(void* p, int, const char*, const char*) { std::free(p); }
void* testRealloc(void* p, size_t n, int, const char*, const char*) { return std::realloc(p, n); }
void* testCalloc(size_t count, size_t n, int, const char*, const char* func)
{
    // Allegro passes the name of the calling function as func. The whole name must match, so
    // "al_create_sample" does not also fail "al_create_sample_instance".
    if (failingFunction && std::strcmp(func, failingFunction) == 0)
        return nullptr;
    return std::calloc(count, n);
}
ALLEGRO_MEMORY_INTERFACE failingMemory = {testMalloc, testFree, testRealloc, testCalloc};

// A few milliseconds of a tone: one-shots of it finish almost at once.
const int16_t* blip()
{
    // Static because a track plays straight from the memory it is given, so the samples must
    // outlive every Audio that uses them. Each call writes the same square wave again: four
    // samples at 3000, then four at -3000.
    static int16_t data[64];
    for (int i = 0; i < 64; ++i)
        data[i] = static_cast<int16_t>((i % 8 < 4) ? 3000 : -3000);
    return data;
}
// At the tracks' 11025 Hz, 64 samples last 64 / 11025 s, about 5.8 ms.
constexpr uint32_t BLIP_SAMPLES = 64;

// Gives each test a fresh Audio on the shared output. The tests look straight into its mixer,
// samples, oneShots and instances.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        audio = Audio::create();
        ASSERT_NE(audio, nullptr);
    }
    void TearDown() override
    {
        // The normal allocator comes back before the delete, so a test that an ASSERT ended early
        // cannot leave allocations failing for the clean-up or for the next test.
        al_set_memory_interface(nullptr);
        failingFunction = nullptr;
        delete audio;
    }
    void loadGameTracks()
    {
        // Tracks are added in enum order, so each index equals its AudioTrack value. Tests rely on
        // this when they cast an AudioTrack to a track index.
        for (uint32_t t = 0; t < AUDIO_TRACK_COUNT; ++t)
            ASSERT_EQ(audio->addTrack(trackData(AudioTrack(t)), trackSampleCount(AudioTrack(t))), int32_t(t));
    }
    uint32_t addBlip()
    {
        const int32_t index = audio->addTrack(blip(), BLIP_SAMPLES);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. A failed load
        // would carry on with -1 cast to 4294967295, which is out of range as a track.
        EXPECT_GE(index, 0);
        return static_cast<uint32_t>(index);
    }
    // Waits (bounded: the mixer runs in Allegro's own thread) for a condition.
    static bool waitFor(const std::function<bool()>& done)
    {
        // At most 500 sleeps of 10 ms, so about five seconds. The call after the loop gives the
        // answer, and so also counts a condition that came true during the last sleep.
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(10ms);
        return done();
    }
    bool waitForOneShotsToFinish()
    {
        return waitFor([&] {
            // Looping entries are passed over, since they never end and would use up the whole
            // wait. An empty list counts as finished.
            return std::none_of(audio->oneShots.begin(), audio->oneShots.end(), [](ALLEGRO_SAMPLE_INSTANCE* s) {
                return al_get_sample_instance_playmode(s) == ALLEGRO_PLAYMODE_ONCE && al_get_sample_instance_playing(s);
            });
        });
    }
    void failAllocationsIn(const char* function)
    {
        // Keeps the pointer and not a copy, so pass a string literal. Failures go on until the
        // memory interface is reset.
        failingFunction = function;
        al_set_memory_interface(&failingMemory);
    }

    Audio* audio = nullptr;
};

TEST_F(AudioTest, CreationPutsItsMixerOnTheSharedVoice)
{
    ALLEGRO_VOICE* voice = audioOutputVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(al_get_voice_frequency(voice), 44100u);
    EXPECT_EQ(al_get_voice_depth(voice), ALLEGRO_AUDIO_DEPTH_INT16);
    EXPECT_EQ(al_get_voice_channels(voice), ALLEGRO_CHANNEL_CONF_2);
    EXPECT_EQ(al_get_mixer_frequency(audio->mixer), 44100u);
    EXPECT_EQ(al_get_mixer_depth(audio->mixer), ALLEGRO_AUDIO_DEPTH_FLOAT32);
    EXPECT_EQ(al_get_mixer_channels(audio->mixer), ALLEGRO_CHANNEL_CONF_2);
    EXPECT_TRUE(al_get_mixer_attached(openAudioOutput())) << "nothing on the master mixer";
    EXPECT_TRUE(al_get_voice_playing(voice)) << "the output is attached and running";
}

// Each Audio has a mixer of its own; the voice under them is stopped only at
// shutdown, so an Audio that goes never stops it.
TEST_F(AudioTest, AnotherAudioSharesTheVoiceAndLeavesItPlaying)
{
    // Read before the second Audio exists, so a voice replaced by its creation or by its deletion
    // shows up as a different pointer.
    ALLEGRO_VOICE* voice = audioOutputVoice();
    Audio* second = Audio::create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->mixer, audio->mixer);
    EXPECT_EQ(audioOutputVoice(), voice);
    delete second;
    EXPECT_EQ(audioOutputVoice(), voice);
    EXPECT_TRUE(al_get_voice_playing(voice));
    EXPECT_TRUE(al_get_mixer_attached(openAudioOutput())) << "the first Audio's mixer went too";
}

TEST_F(AudioTest, TracksLoadInOrderOverTheEmbeddedPcm)
{
    loadGameTracks();
    ASSERT_EQ(audio->samples.size(), AUDIO_TRACK_COUNT);
    for (uint32_t t = 0; t < AUDIO_TRACK_COUNT; ++t) {
        ALLEGRO_SAMPLE* sample = audio->samples[t];
        // Compares addresses, not contents: the sample must use the embedded array itself.
        EXPECT_EQ(al_get_sample_data(sample), trackData(AudioTrack(t))) << "track " << t << " was copied";
        EXPECT_EQ(al_get_sample_length(sample), trackSampleCount(AudioTrack(t)));
        // A quarter of the mixer's 44100 Hz, so each track sample spans four output frames.
        EXPECT_EQ(al_get_sample_frequency(sample), 11025u);
        EXPECT_EQ(al_get_sample_channels(sample), ALLEGRO_CHANNEL_CONF_1);
        EXPECT_EQ(al_get_sample_depth(sample), ALLEGRO_AUDIO_DEPTH_INT16);
    }
}

TEST_F(AudioTest, PlayStartsAnInstanceWithItsGainPanAndMode)
{
    loadGameTracks();
    audio->play(uint32_t(AudioTrack::TING), false, 1.5f, -0.35f);
    audio->play(uint32_t(AudioTrack::THEME), true, 0.1f, 0.0f);
    ASSERT_EQ(audio->oneShots.size(), 2u);
    ALLEGRO_SAMPLE_INSTANCE* ting = audio->oneShots[0];
    EXPECT_FLOAT_EQ(al_get_sample_instance_gain(ting), 1.5f);
    EXPECT_FLOAT_EQ(al_get_sample_instance_pan(ting), -0.35f);
    EXPECT_EQ(al_get_sample_instance_playmode(ting), ALLEGRO_PLAYMODE_ONCE);
    // Only the attachment is checked here, because a short one-shot may already have ended. The
    // looping theme below can safely be asked whether it is playing.
    EXPECT_TRUE(al_get_sample_instance_attached(ting));
    ALLEGRO_SAMPLE_INSTANCE* theme = audio->oneShots[1];
    EXPECT_EQ(al_get_sample_instance_playmode(theme), ALLEGRO_PLAYMODE_LOOP);
    EXPECT_TRUE(al_get_sample_instance_playing(theme));
    // play() keeps its instances in oneShots even when they loop; instances holds those started
    // for an object.
    EXPECT_TRUE(audio->instances.empty());
}

TEST_F(AudioTest, PlayForObjectStoresOneCentredInstanceUnderTheId)
{
    loadGameTracks();
    audio->playForObject(12, uint32_t(AudioTrack::FIRE), 1.0f, true);
    audio->playForObject(13, uint32_t(AudioTrack::FOOTSTEPS), 5.0f, false);
    EXPECT_TRUE(audio->oneShots.empty());
    ASSERT_EQ(audio->instances.size(), 2u);
    // get() returns a pointer to the stored instance pointer, or null for an unknown id, hence the
    // size check before this dereference.
    ALLEGRO_SAMPLE_INSTANCE* fire = *audio->instances.get(12);
    EXPECT_EQ(al_get_sample_instance_playmode(fire), ALLEGRO_PLAYMODE_LOOP);
    EXPECT_FLOAT_EQ(al_get_sample_instance_pan(fire), 0.0f);
    EXPECT_TRUE(al_get_sample_instance_playing(fire));
    ALLEGRO_SAMPLE_INSTANCE* steps = *audio->instances.get(13);
    EXPECT_FLOAT_EQ(al_get_sample_instance_gain(steps), 5.0f);
    EXPECT_EQ(al_get_sample_instance_playmode(steps), ALLEGRO_PLAYMODE_ONCE);
}

TEST_F(AudioTest, OutOfRangeTrackChangesNothing)
{
    loadGameTracks();
    // A finished one-shot is left lying as a witness. A successful play() would destroy it, so its
    // survival shows that the track is checked before anything is reclaimed.
    audio->play(uint32_t(AudioTrack::THROW), false, 1.0f, 0.0f);
    ASSERT_TRUE(waitForOneShotsToFinish());

    // With all tracks loaded, the count itself is the first index past the end.
    audio->play(AUDIO_TRACK_COUNT, false, 1.0f, 0.0f);
    audio->playForObject(4, AUDIO_TRACK_COUNT, 1.0f, true);
    EXPECT_EQ(audio->samples.size(), AUDIO_TRACK_COUNT);
    EXPECT_EQ(audio->oneShots.size(), 1u) << "not even the finished throw is reclaimed";
    EXPECT_EQ(audio->instances.get(4), nullptr);
    EXPECT_TRUE(audio->instances.empty());
}

TEST_F(AudioTest, RemovingAnObjectTakesItsInstanceAtOnceAndLeavesOthers)
{
    loadGameTracks();
    audio->playForObject(1, uint32_t(AudioTrack::FIRE), 1.0f, true);
    audio->playForObject(2, uint32_t(AudioTrack::FIRE), 1.0f, true);
    // Keeps the instance pointer rather than the address get() returns, so the comparison below
    // does not depend on where the store holds it.
    ALLEGRO_SAMPLE_INSTANCE* second = *audio->instances.get(2);
    audio->instances.removeAll({1});
    EXPECT_EQ(audio->instances.get(1), nullptr);
    ASSERT_NE(audio->instances.get(2), nullptr);
    EXPECT_EQ(*audio->instances.get(2), second);
    EXPECT_TRUE(al_get_sample_instance_playing(second));
    // The second 2 is already gone when its turn comes and 99 was never there; both must be
    // skipped.
    audio->instances.removeAll({2, 2, 99});
    EXPECT_TRUE(audio->instances.empty());
}

TEST_F(AudioTest, LoopingInstancesKeepPlayingWhileOneShotsEnd)
{
    const uint32_t track = addBlip();
    audio->playForObject(1, track, 1.0f, true);
    audio->playForObject(2, track, 1.0f, false);
    audio->play(track, true, 1.0f, 0.0f);
    ALLEGRO_SAMPLE_INSTANCE* once = *audio->instances.get(2);
    // The loop on object 1 started earlier with the same clip, so once this one has ended the
    // mixer has also carried that loop past its end.
    ASSERT_TRUE(waitFor([&] { return !al_get_sample_instance_playing(once); }));
    std::this_thread::sleep_for(100ms); // many more passes of the 6 ms blip
    EXPECT_TRUE(al_get_sample_instance_playing(*audio->instances.get(1)));
    EXPECT_TRUE(al_get_sample_instance_playing(audio->oneShots[0]));
}

// Ten thousand throws: finished one-shots are destroyed as new ones start,
// while the looping music and object-owned instances stay.
TEST_F(AudioTest, ThousandsOfOneShotsKeepTheLiveCountBounded)
{
    const uint32_t track = addBlip();
    audio->play(track, true, 0.1f, 0.0f);
    ALLEGRO_SAMPLE_INSTANCE* music = audio->oneShots[0];
    audio->playForObject(7, track, 1.0f, false);
    ALLEGRO_SAMPLE_INSTANCE* steps = *audio->instances.get(7);

    size_t most = 0;
    // The pauses add up to at least two seconds (1000 times 2 ms), which gives the mixer time to
    // finish throws while new ones are still being started.
    for (int i = 0; i < 10000; ++i) {
        audio->play(track, false, 0.5f, 0.0f);
        most = std::max(most, audio->oneShots.size());
        if (i % 10 == 9)
            std::this_thread::sleep_for(2ms);
    }
    // Without reclaiming, the list would grow to 10001 entries: the music and every throw. The
    // limit is loose because the number still playing depends on thread timing.
    EXPECT_LT(most, 2500u);

    ASSERT_TRUE(audio->oneShots.size() >= 2 && audio->oneShots[0] == music);
    ASSERT_TRUE(waitForOneShotsToFinish());
    // Finished one-shots are destroyed inside play(), so it takes one more throw to clear the rest
    // after they have all ended.
    audio->play(track, false, 0.5f, 0.0f);
    ASSERT_EQ(audio->oneShots.size(), 2u) << "only the music and the newest throw remain";
    EXPECT_EQ(audio->oneShots[0], music);
    EXPECT_TRUE(al_get_sample_instance_playing(music));
    // This instance has ended too, but it belongs to an object and goes only when that object is
    // removed.
    ASSERT_NE(audio->instances.get(7), nullptr);
    EXPECT_EQ(*audio->instances.get(7), steps);
}

TEST_F(AudioTest, FailedInstanceCreationStoresAndChangesNothing)
{
    const uint32_t track = addBlip();
    audio->play(track, false, 1.0f, 0.0f);
    ASSERT_TRUE(waitForOneShotsToFinish());
    // play() would normally reclaim this one. Finding it again below shows that a new instance
    // must be created before old ones are destroyed.
    ALLEGRO_SAMPLE_INSTANCE* finished = audio->oneShots[0];

    failAllocationsIn("al_create_sample_instance");
    audio->play(track, false, 1.0f, 0.0f);
    audio->playForObject(3, track, 1.0f, true);
    al_set_memory_interface(nullptr);

    ASSERT_EQ(audio->oneShots.size(), 1u);
    EXPECT_EQ(audio->oneShots[0], finished);
    EXPECT_EQ(audio->instances.get(3), nullptr);
    EXPECT_TRUE(audio->instances.empty());
}

TEST_F(AudioTest, FailedSampleCreationReturnsMinusOne)
{
    failAllocationsIn("al_create_sample");
    EXPECT_EQ(audio->addTrack(blip(), BLIP_SAMPLES), -1);
    al_set_memory_interface(nullptr);
    EXPECT_TRUE(audio->samples.empty());
    // Index 0 shows that the failed attempt used up no track number.
    EXPECT_EQ(audio->addTrack(blip(), BLIP_SAMPLES), 0);
}

// A plain TEST, since the fixture's SetUp needs Audio::create() to succeed. The shared output is
// closed first; with a voice still open, no new one would be requested and nothing would fail.
TEST(AudioCreation, FailsCleanlyWhenNoVoiceCanBeMade)
{
    closeAudioOutputWithin(std::chrono::seconds(10)); // a stop that hangs ends the test process
    failingFunction = "al_create_voice";
    al_set_memory_interface(&failingMemory);
    Audio* audio = Audio::create();
    al_set_memory_interface(nullptr);
    failingFunction = nullptr;
    EXPECT_EQ(audio, nullptr);
    // Does nothing for the expected null, and frees the Audio if one was made after all.
    delete audio;
}

TEST(PanForX, FollowsTheSourceAcrossThePlayfield)
{
    // The expected values follow x * 0.175, held between -1 and 1: 4 gives 0.7 and -2 gives -0.35,
    // while 8 would give 1.4 and becomes 1.
    const struct {
        float x, pan;
    } cases[] = {{8.0f, 1.0f}, {-2.0f, -0.35f}, {-8.0f, -1.0f}, {0.0f, 0.0f}, {4.0f, 0.7f}, {-10.0f, -1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(panForX(c.x), c.pan, 1e-6f) << "x = " << c.x;
}

} // namespace
