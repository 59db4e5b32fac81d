// Placeholder until the audio module lands.
#include "Audio.h"

#include <algorithm>

#include <allegro5/allegro_audio.h>

// Scales x so that the sound sits fully to one side from about 5.7 units off centre: x = 4 gives
// 0.7, while x = 6 gives 1.05 and is clamped to 1.
float panForX(float x) { return std::clamp(x / 10.0f * 1.75f, -1.0f, 1.0f); }

Audio* Audio::create()
{
    ALLEGRO_VOICE* voice = al_create_voice(44100, ALLEGRO_AUDIO_DEPTH_INT16, ALLEGRO_CHANNEL_CONF_2);
    if (!voice)
        return nullptr;
    Audio* audio = new Audio();
    audio->voice = voice;
    return audio;
}
Audio::~Audio()
{
    if (voice)
        al_destroy_voice(voice);
}
int32_t Audio::addTrack(const int16_t*, uint32_t)
{
    // The null entry takes up a slot, so each call still returns the next index from 0.
    samples.push_back(nullptr);
    return static_cast<int32_t>(samples.size()) - 1;
}
void Audio::play(uint32_t, bool, float, float) {}
void Audio::playForObject(ObjectId, uint32_t, float, bool) {}
