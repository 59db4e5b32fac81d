/*
 * Maps each track to its embedded PCM through a table of begin and end pointers, so lengths follow
 * from the data itself.
 */
#include "Audio.h"

// Symbols from embedded_sounds.S: raw PCM, `_end` right after the last byte.
#define SOUND_SYMBOLS(sym) extern "C" const int16_t sym[]; extern "C" const int16_t sym##_end[];
SOUND_SYMBOLS(sound_theme)
SOUND_SYMBOLS(sound_footsteps)
SOUND_SYMBOLS(sound_sizzle)
SOUND_SYMBOLS(sound_throw)
SOUND_SYMBOLS(sound_ting)
SOUND_SYMBOLS(sound_fire)
SOUND_SYMBOLS(sound_hooray)
#undef SOUND_SYMBOLS

namespace {
struct EmbeddedTrack {
    const int16_t* begin;
    const int16_t* end;
};
// Indexed by the AudioTrack value, so the rows must stay in the enum's order.
const EmbeddedTrack tracks[AUDIO_TRACK_COUNT] = {
    {sound_theme, sound_theme_end},   {sound_footsteps, sound_footsteps_end}, {sound_sizzle, sound_sizzle_end},
    {sound_throw, sound_throw_end},   {sound_ting, sound_ting_end},           {sound_fire, sound_fire_end},
    {sound_hooray, sound_hooray_end},
};
} // namespace

const int16_t* trackData(AudioTrack track) { return tracks[static_cast<uint32_t>(track)].begin; }

uint32_t trackSampleCount(AudioTrack track)
{
    const EmbeddedTrack& t = tracks[static_cast<uint32_t>(track)];
    // The pointers are to int16_t, so the difference counts samples, not bytes: 22050 bytes give
    // 11025.
    return static_cast<uint32_t>(t.end - t.begin);
}
