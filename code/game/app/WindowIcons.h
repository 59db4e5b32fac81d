#pragma once
// The game's icon on its window (title bar, task switcher, taskbar), in the
// sizes the desktop icons come in, from pixels embedded in the executable.
#include <cstdint>
#include <vector>

struct ALLEGRO_DISPLAY;

struct IconPixels {
    uint32_t size = 0;              // width and height
    const uint8_t* rgba = nullptr;  // size x size pixels, rows top first, not premultiplied
};
// The embedded icons, largest first.
std::vector<IconPixels> windowIcons();

// Gives the window every embedded icon.  False when Allegro could not make
// the bitmaps; the window then keeps the system's default.
bool setWindowIcons(ALLEGRO_DISPLAY* display);
