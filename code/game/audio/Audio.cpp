/*
 * Plays samples through a mixer that feeds the shared master mixer. Both ways of starting a sound
 * go through startInstance, which turns a track index into a configured, running instance; play
 * then files it in oneShots and playForObject in the store keyed by object id. Whichever container
 * holds an instance decides when destroyInstance frees it. Tracks have to be added first, because
 * a track's index is its place in the order of addTrack calls.
 */
#include "Audio.h"

#include <algorithm>

#include <allegro5/allegro_audio.h>

#include "AudioOutput.h"

namespace {

// Stops an instance, takes it off the mixer and frees it: the fate of an
// object's sound when the object goes, and of every instance at shutdown.
void destroyInstance(ALLEGRO_SAMPLE_INSTANCE*& instance)
{
    al_set_sample_instance_playing(instance, false);
    al_detach_sample_instance(instance);
    al_destroy_sample_instance(instance);
    instance = nullptr;
}

// A looping instance never counts as finished, even while it is stopped, so reclaiming leaves
// looping music alone.
bool hasFinished(ALLEGRO_SAMPLE_INSTANCE* instance)
{
    return al_get_sample_instance_playmode(instance) == ALLEGRO_PLAYMODE_ONCE &&
           !al_get_sample_instance_playing(instance);
}

} // namespace

// The pan reaches its limit at about 5.7 units from the centre: x = 4 gives 0.7, while x = -8
// gives -1.4, clamped to -1.
float panForX(float x) { return std::clamp(x / 10.0f * 1.75f, -1.0f, 1.0f); }

Audio::Audio() : instances(destroyInstance) {}

Audio* Audio::create()
{
    ALLEGRO_MIXER* master = openAudioOutput();
    if (!master)
        return nullptr;
    ALLEGRO_MIXER* mixer = al_create_mixer(44100, ALLEGRO_AUDIO_DEPTH_FLOAT32, ALLEGRO_CHANNEL_CONF_2);
    if (!mixer)
        return nullptr;
    // No Audio owns the new mixer yet, so a failed attach has to destroy it here.
    if (!al_attach_mixer_to_mixer(mixer, master)) {
        al_destroy_mixer(mixer);
        return nullptr;
    }
    Audio* audio = new Audio();
    audio->mixer = mixer;
    return audio;
}

// Only this Audio's mixer goes: the voice under it stays for the next one.
Audio::~Audio()
{
    // Instances go before the samples they read and the mixer they are attached to. The object
    // store is walked explicitly because its removal action does not run when the store itself is
    // destroyed.
    for (ALLEGRO_SAMPLE_INSTANCE*& instance : oneShots)
        destroyInstance(instance);
    for (ALLEGRO_SAMPLE_INSTANCE*& instance : instances.components)
        destroyInstance(instance);
    for (ALLEGRO_SAMPLE* sample : samples)
        al_destroy_sample(sample);
    al_destroy_mixer(mixer);
}

int32_t Audio::addTrack(const int16_t* data, uint32_t sampleCount)
{
    // The PCM is the executable's own constant data: Allegro only reads it.
    ALLEGRO_SAMPLE* sample = al_create_sample(const_cast<int16_t*>(data), sampleCount, 11025,
                                              ALLEGRO_AUDIO_DEPTH_INT16, ALLEGRO_CHANNEL_CONF_1, false);
    if (!sample)
        return -1;
    samples.push_back(sample);
    return static_cast<int32_t>(samples.size()) - 1;
}

ALLEGRO_SAMPLE_INSTANCE* Audio::startInstance(uint32_t track, bool loop, float gain, float pan)
{
    // This also catches addTrack's -1, which becomes 4294967295 when converted to uint32_t.
    if (track >= samples.size())
        return nullptr;
    ALLEGRO_SAMPLE_INSTANCE* instance = al_create_sample_instance(samples[track]);
    if (!instance)
        return nullptr;
    al_set_sample_instance_gain(instance, gain);
    al_set_sample_instance_pan(instance, pan);
    al_set_sample_instance_playmode(instance, loop ? ALLEGRO_PLAYMODE_LOOP : ALLEGRO_PLAYMODE_ONCE);
    al_attach_sample_instance_to_mixer(instance, mixer);
    al_set_sample_instance_playing(instance, true);
    return instance;
}

void Audio::reclaimFinishedOneShots()
{
    // Running instances move to the front in start order: with A and C finished, A B C D keeps B
    // D, and the tail is destroyed.
    auto finished = std::stable_partition(oneShots.begin(), oneShots.end(),
                                          [](ALLEGRO_SAMPLE_INSTANCE* i) { return !hasFinished(i); });
    for (auto it = finished; it != oneShots.end(); ++it)
        destroyInstance(*it);
    oneShots.erase(finished, oneShots.end());
}

void Audio::play(uint32_t track, bool loop, float gain, float pan)
{
    ALLEGRO_SAMPLE_INSTANCE* instance = startInstance(track, loop, gain, pan);
    if (!instance)
        return;
    reclaimFinishedOneShots();
    oneShots.push_back(instance);
}

// The object must not have a sound yet, since the store's add expects an id without a component.
void Audio::playForObject(ObjectId id, uint32_t track, float gain, bool loop)
{
    ALLEGRO_SAMPLE_INSTANCE* instance = startInstance(track, loop, gain, 0.0f);
    if (instance)
        instances.add(id, instance);
}

void Audio::setObjectPan(ObjectId id, float pan)
{
    if (ALLEGRO_SAMPLE_INSTANCE** instance = instances.get(id))
        al_set_sample_instance_pan(*instance, pan);
}

void Audio::setObjectGain(ObjectId id, float gain)
{
    if (ALLEGRO_SAMPLE_INSTANCE** instance = instances.get(id))
        al_set_sample_instance_gain(*instance, gain);
}

void Audio::replayObjectIfEnded(ObjectId id)
{
    ALLEGRO_SAMPLE_INSTANCE** instance = instances.get(id);
    if (!instance || al_get_sample_instance_playing(*instance))
        return;
    al_set_sample_instance_position(*instance, 0);
    al_set_sample_instance_playing(*instance, true);
}
