#pragma once
// Music and sound effects through Allegro's audio addon: a mixer of its own
// on the shared sound output (AudioOutput.h), the seven embedded tracks,
// owner-less instances (music, one-shots) and instances owned by game
// objects, which die with their object.
#include <cstdint>
#include <vector>

#include "ComponentStore.h"
#include "ObjectKinds.h"

struct ALLEGRO_MIXER;
struct ALLEGRO_SAMPLE;
struct ALLEGRO_SAMPLE_INSTANCE;

enum class AudioTrack : uint32_t {
    THEME = 0,
    FOOTSTEPS = 1,
    SIZZLE = 2,
    THROW = 3,
    TING = 4,
    FIRE = 5,
    HOORAY = 6,
};
constexpr uint32_t AUDIO_TRACK_COUNT = 7;

// Stereo pan of a source at playfield x: clamp(x / 10 * 1.75, -1, 1).
float panForX(float x);

// The embedded PCM of a track: mono, signed 16-bit, 11025 Hz.
const int16_t* trackData(AudioTrack track);
uint32_t trackSampleCount(AudioTrack track);

class Audio {
public:
    // Its mixer on the sound output, opening the output on first use; null
    // (with nothing left behind) on failure.
    static Audio* create();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // A sample over the caller's PCM (not copied, never freed); returns its
    // index, or -1 when it cannot be made.
    int32_t addTrack(const int16_t* data, uint32_t sampleCount);
    // Starts an instance that Audio owns (music, one-shot effects).  A track
    // out of range, or an instance Allegro cannot make, changes nothing.
    void play(uint32_t track, bool loop, float gain, float pan);
    // Starts an instance owned by object `id`, centred; it goes with the object.
    void playForObject(ObjectId id, uint32_t track, float gain, bool loop);
    // The instance of object `id`; an object without one changes nothing.
    void setObjectPan(ObjectId id, float pan);
    void setObjectGain(ObjectId id, float gain);
    // Starts it again from the beginning once it has ended; one that is
    // still playing goes on.
    void replayObjectIfEnded(ObjectId id);

    ALLEGRO_MIXER* mixer = nullptr;
    std::vector<ALLEGRO_SAMPLE*> samples; // indexed by track
    // Instances started by play, in start order.  Finished play-once ones are
    // reclaimed by the next play, so thousands of throws keep memory flat;
    // looping ones stay until shutdown.
    std::vector<ALLEGRO_SAMPLE_INSTANCE*> oneShots;
    // Removal stops the object's instance, detaches and destroys it.
    ComponentStore<ALLEGRO_SAMPLE_INSTANCE*> instances;

private:
    Audio();
    ALLEGRO_SAMPLE_INSTANCE* startInstance(uint32_t track, bool loop, float gain, float pan);
    void reclaimFinishedOneShots();
};
