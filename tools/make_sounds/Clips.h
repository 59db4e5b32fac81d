#pragma once
// One synthesiser per game sound.  Each returns exactly `length` samples at
// 11025 Hz, unscaled: the generator sets the levels.
#include <cstddef>

#include "SoundKit.h"

namespace sounds {

Buffer makeTheme(size_t length);     // gentle wintry waltz, loops seamlessly
Buffer makeFootsteps(size_t length); // two crunchy steps in snow
Buffer makeSizzle(size_t length);    // short hiss of a doused flame
Buffer makeThrow(size_t length);     // quick whoosh
Buffer makeTing(size_t length);      // bright chime
Buffer makeFire(size_t length);      // crackling flame, loops seamlessly
Buffer makeHooray(size_t length);    // a small crowd's cheer

} // namespace sounds
