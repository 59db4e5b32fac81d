// Creating and destroying the game's Audio thousands of times while every
// core is busy: none of it may stop the shared voice, whose stop in Allegro's
// OpenAL driver can lose its wake-up under load and wait forever.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <allegro5/allegro.h>
#include <allegro5/allegro_audio.h>
#include <gtest/gtest.h>

#include "Audio.h"
#include "AudioOutput.h"
#include "TestAudioShutdown.h"

// Allegro's OpenAL driver never frees the record of the thread it starts
// for each voice: not ours to fix, so LeakSanitizer is told to let it pass.
extern "C" const char* __lsan_default_suppressions() { return "leak:al_create_thread\n"; }

namespace {

// Keeps every core spinning while it lives, as a loaded machine does.
class BusyCores {
public:
    BusyCores()
    {
        const unsigned count = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i)
            threads.emplace_back([this] {
                while (!stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores()
    {
        stop = true;
        for (std::thread& t : threads)
            t.join();
    }

private:
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

TEST(AudioStress, TwoThousandAudiosComeAndGoUnderLoadOnOneVoice)
{
    ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, nullptr));
    al_set_config_value(al_get_system_config(), "audio", "driver", "openal");
    ASSERT_TRUE(al_install_audio());
    {
        BusyCores busy;
        ALLEGRO_VOICE* voice = nullptr;
        for (int i = 0; i < 2000; ++i) {
            Audio* audio = Audio::create();
            ASSERT_NE(audio, nullptr) << "round " << i;
            if (i == 0)
                voice = audioOutputVoice();
            // Live instances on the mixer make its removal real work.
            const uint32_t track = uint32_t(audio->addTrack(trackData(AudioTrack::TING), 2000));
            audio->play(track, true, 0.2f, 0.0f);
            audio->playForObject(1, track, 0.2f, false);
            delete audio;
            ASSERT_EQ(audioOutputVoice(), voice) << "round " << i << " replaced the voice";
        }
        EXPECT_TRUE(al_get_voice_playing(voice));
    }
    uninstallTestAudio();
    al_uninstall_system();
}

} // namespace
