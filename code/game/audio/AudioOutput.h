#pragma once
// The sound output every Audio plays through: one voice and the master mixer
// on it, opened once and stopped once.
//
// Allegro 5.2.8's OpenAL driver can lose the wake-up that stopping a voice
// waits for (its streaming thread sets its "stopped" flag and signals without
// the voice's lock), and the stop then waits forever.  So the voice is not
// stopped each time an Audio goes, only at shutdown, and that stop runs on a
// thread of its own with a time limit.
#include <chrono>

struct ALLEGRO_MIXER;
struct ALLEGRO_VOICE;

// The master mixer, opening the voice on first use; null when audio is not
// installed or no voice can be made.
ALLEGRO_MIXER* openAudioOutput();
// The open voice, or null.
ALLEGRO_VOICE* audioOutputVoice();

// Stops and frees the voice and the master mixer (Audio objects still on it
// must be gone).  False when the stop did not end within `limit`: it is stuck
// inside Allegro, and the process must end without uninstalling Allegro's
// audio (std::_Exit), because that would stop the voice again.
bool closeAudioOutputWithin(std::chrono::milliseconds limit);
// The same, then al_uninstall_audio, all within `limit`.  Uninstall audio
// only this way: a plain al_uninstall_audio frees the output behind its back.
bool uninstallAudioWithin(std::chrono::milliseconds limit);
