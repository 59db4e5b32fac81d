#include "AudioOutput.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <allegro5/allegro_audio.h>

#include "PeakLimiter.h"

namespace {

constexpr unsigned OUTPUT_RATE = 44100;

ALLEGRO_VOICE* outputVoice = nullptr;
ALLEGRO_MIXER* masterMixer = nullptr;
// On the master mixer, so that nothing reaches the voice at full scale.
PeakLimiter masterLimiter(OUTPUT_RATE);

// Allegro's mixing thread calls this with each mixed buffer of float frames
// before it goes to the voice.
void limitMasterMix(void* buffer, unsigned int frames, void* limiter)
{
    static_cast<PeakLimiter*>(limiter)->process(static_cast<float*>(buffer), frames, 2);
}

// Destroying the voice stops it (the one stop that can hang) and detaches
// the master mixer.
void destroyOutput(ALLEGRO_VOICE* voice, ALLEGRO_MIXER* mixer)
{
    if (voice)
        al_destroy_voice(voice);
    if (mixer)
        al_destroy_mixer(mixer);
}

} // namespace

ALLEGRO_MIXER* openAudioOutput()
{
    if (masterMixer)
        return masterMixer;
    // Allegro asserts (or crashes) inside al_create_voice without a driver.
    if (!al_is_audio_installed())
        return nullptr;
    ALLEGRO_VOICE* voice = al_create_voice(OUTPUT_RATE, ALLEGRO_AUDIO_DEPTH_INT16, ALLEGRO_CHANNEL_CONF_2);
    if (!voice)
        return nullptr;
    ALLEGRO_MIXER* mixer = al_create_mixer(OUTPUT_RATE, ALLEGRO_AUDIO_DEPTH_FLOAT32, ALLEGRO_CHANNEL_CONF_2);
    if (!mixer) {
        al_destroy_voice(voice);
        return nullptr;
    }
    masterLimiter = PeakLimiter(OUTPUT_RATE);
    al_set_mixer_postprocess_callback(mixer, limitMasterMix, &masterLimiter);
    if (!al_attach_mixer_to_voice(mixer, voice)) {
        al_destroy_mixer(mixer);
        al_destroy_voice(voice);
        return nullptr;
    }
    outputVoice = voice;
    masterMixer = mixer;
    return masterMixer;
}

ALLEGRO_VOICE* audioOutputVoice() { return outputVoice; }

void stopWithin(const std::function<void()>& stop, std::chrono::milliseconds limit, int exitCode)
{
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool finished = false;
    };
    // Shared, so that the wait state outlives this call whichever ends first.
    auto done = std::make_shared<Done>();
    std::thread worker([done, stop] {
        stop();
        std::lock_guard<std::mutex> lock(done->mutex);
        done->finished = true;
        done->changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->mutex);
    if (!done->changed.wait_for(lock, limit, [&] { return done->finished; })) {
        std::fprintf(stderr, "The sound output did not stop within %lld ms; the process ends here.\n",
                     static_cast<long long>(limit.count()));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(exitCode);
    }
    lock.unlock();
    worker.join();
}

void closeAudioOutputWithin(std::chrono::milliseconds limit, int exitCode)
{
    ALLEGRO_VOICE* voice = std::exchange(outputVoice, nullptr);
    ALLEGRO_MIXER* mixer = std::exchange(masterMixer, nullptr);
    if (voice)
        stopWithin([voice, mixer] { destroyOutput(voice, mixer); }, limit, exitCode);
}

void uninstallAudioWithin(std::chrono::milliseconds limit, int exitCode)
{
    ALLEGRO_VOICE* voice = std::exchange(outputVoice, nullptr);
    ALLEGRO_MIXER* mixer = std::exchange(masterMixer, nullptr);
    stopWithin(
        [voice, mixer] {
            destroyOutput(voice, mixer);
            al_uninstall_audio();
        },
        limit, exitCode);
}
