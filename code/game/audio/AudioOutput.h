#pragma once
// The sound output every Audio plays through: one voice and the master mixer
// on it, opened once and stopped once.
//
// Allegro 5.2.8's OpenAL driver can lose the wake-up that stopping a voice
// waits for (its streaming thread sets its "stopped" flag and signals without
// the voice's lock), and the stop then waits forever.  So the voice is not
// stopped each time an Audio goes, only at shutdown, and that stop runs on a
// thread of its own with a time limit.  A stop that overruns it is stuck for
// good, and nothing after it can be trusted: uninstalling Allegro's audio
// would stop the voice again, and a new voice would play beside the stuck
// thread.  So the process ends there, with its own exit code.
#include <chrono>
#include <functional>

struct ALLEGRO_MIXER;
struct ALLEGRO_VOICE;

// The master mixer, opening the voice on first use; null when audio is not
// installed or no voice can be made.
ALLEGRO_MIXER* openAudioOutput();
// The open voice, or null.
ALLEGRO_VOICE* audioOutputVoice();

// The process's exit code when the sound output's stop never returned: the
// game itself had ended, but the process ends without its cleanup.
constexpr int EXIT_SOUND_STOP_STUCK = 2;

// Runs `stop` on a thread of its own and returns once it has.  If it has not
// returned within `limit`, a line on standard error says so and the process
// ends at once (std::_Exit) with `exitCode`, standard output flushed.
void stopWithin(const std::function<void()>& stop, std::chrono::milliseconds limit, int exitCode);

// Stops and frees the voice and the master mixer (Audio objects still on it
// must be gone), through stopWithin.
void closeAudioOutputWithin(std::chrono::milliseconds limit, int exitCode = EXIT_SOUND_STOP_STUCK);
// The same, then al_uninstall_audio, all within `limit`.  Uninstall audio
// only this way: a plain al_uninstall_audio frees the output behind its back.
void uninstallAudioWithin(std::chrono::milliseconds limit, int exitCode = EXIT_SOUND_STOP_STUCK);
