// The game's icon on its window: after start-up the window's _NET_WM_ICON
// property (what title bars, task switchers and taskbars show) holds every
// desktop icon size, pixel for pixel as in assets/desktop/icons.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "App.h"
#include "PngReader.h"
#include "WindowIcons.h"

// After GoogleTest: Xlib's macros (None, Bool) break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <allegro5/allegro_x.h>

namespace {

// The icons in a _NET_WM_ICON property, by size: ARGB words, rows top first.
std::map<uint32_t, std::vector<uint32_t>> windowIconProperty(Window window)
{
    std::map<uint32_t, std::vector<uint32_t>> icons;
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return icons;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(x, "_NET_WM_ICON", False);
    if (XGetWindowProperty(x, window, property, 0, 1L << 24, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const unsigned long* words = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long at = 0; at + 2 <= count;) {
            const unsigned long width = words[at], height = words[at + 1];
            if (width == 0 || width != height || at + 2 + width * height > count)
                break;
            std::vector<uint32_t>& pixels = icons[uint32_t(width)];
            for (unsigned long i = 0; i < width * height; ++i)
                pixels.push_back(uint32_t(words[at + 2 + i]));
            at += 2 + width * height;
        }
    }
    if (data)
        XFree(data);
    XCloseDisplay(x);
    return icons;
}

TEST(WindowIcon, StartUpGivesTheWindowEveryIconSize)
{
    GameRun run;
    ASSERT_EQ(startGame(run), StartUp::STARTED);
    const std::map<uint32_t, std::vector<uint32_t>> icons = windowIconProperty(al_get_x_window_id(run.display));
    shutDownGame(run);

    for (uint32_t size : {32u, 48u, 64u, 128u, 256u}) {
        SCOPED_TRACE(size);
        png::Image png;
        const std::string path =
            std::string(BRIMBLEFROST_SOURCE_DIR) + "/assets/desktop/icons/" + std::to_string(size) + "x" +
            std::to_string(size) + ".png";
        ASSERT_TRUE(png::readFile(path, png));
        ASSERT_EQ(png.channels, 4u);
        ASSERT_EQ(icons.count(size), 1u);
        const std::vector<uint32_t>& shown = icons.at(size);
        ASSERT_EQ(shown.size(), size_t(size) * size);
        size_t differing = 0, transparent = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const uint8_t* p = &png.pixels[i * 4];
            const uint32_t argb = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            differing += shown[i] != argb;
            transparent += p[3] == 0;
        }
        EXPECT_EQ(differing, 0u) << "pixels unlike the desktop icon's";
        EXPECT_GT(transparent, 0u) << "the rounded corners";
        EXPECT_LT(transparent, shown.size() / 4) << "the picture";
    }
    EXPECT_EQ(icons.size(), 5u);
}

} // namespace
