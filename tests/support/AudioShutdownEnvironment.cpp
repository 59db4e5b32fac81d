// Linked into every test executable: whatever audio a test left installed is
// uninstalled after the last test with a time limit, before Allegro's own
// exit handler would stop the sound output with none.
#include <allegro5/allegro_audio.h>
#include <gtest/gtest.h>

#include "TestAudioShutdown.h"

namespace {

class AudioShutdownEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (al_is_system_installed() && al_is_audio_installed())
            uninstallTestAudio();
    }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new AudioShutdownEnvironment);

} // namespace
