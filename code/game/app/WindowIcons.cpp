#include "WindowIcons.h"

#include <cassert>
#include <cstring>
#include <iterator>

#include <allegro5/allegro.h>

// Symbols from embedded_icons.S: width and height (32-bit little-endian),
// then RGBA rows; `_end` right after the last byte.
#define ICON_SYMBOLS(sym) extern "C" const uint8_t sym[]; extern "C" const uint8_t sym##_end[];
ICON_SYMBOLS(icon_256)
ICON_SYMBOLS(icon_128)
ICON_SYMBOLS(icon_64)
ICON_SYMBOLS(icon_48)
ICON_SYMBOLS(icon_32)
#undef ICON_SYMBOLS

namespace {

struct EmbeddedIcon {
    const uint8_t* begin;
    const uint8_t* end;
};
const EmbeddedIcon EMBEDDED_ICONS[] = {
    {icon_256, icon_256_end}, {icon_128, icon_128_end}, {icon_64, icon_64_end},
    {icon_48, icon_48_end},   {icon_32, icon_32_end},
};

uint32_t littleEndian(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A memory bitmap holding the pixels as they are (Allegro takes the icon's
// pixels from it); null when Allegro cannot make one.
ALLEGRO_BITMAP* iconBitmap(const IconPixels& icon)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE); // R, G, B, A bytes
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(int(icon.size), int(icon.size));
    al_restore_state(&state);
    if (!bitmap)
        return nullptr;
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    if (!region) {
        al_destroy_bitmap(bitmap);
        return nullptr;
    }
    const size_t rowBytes = size_t(icon.size) * 4;
    for (uint32_t y = 0; y < icon.size; ++y)
        std::memcpy(static_cast<uint8_t*>(region->data) + ptrdiff_t(y) * region->pitch, icon.rgba + y * rowBytes,
                    rowBytes);
    al_unlock_bitmap(bitmap);
    return bitmap;
}

} // namespace

std::vector<IconPixels> windowIcons()
{
    std::vector<IconPixels> icons;
    for (const EmbeddedIcon& e : EMBEDDED_ICONS) {
        // The build makes square icons of whole pixels.
        const uint32_t width = littleEndian(e.begin), height = littleEndian(e.begin + 4);
        assert(width == height && size_t(e.end - e.begin) == 8 + size_t(width) * height * 4);
        (void)height;
        icons.push_back({width, e.begin + 8});
    }
    return icons;
}

bool setWindowIcons(ALLEGRO_DISPLAY* display)
{
    std::vector<ALLEGRO_BITMAP*> bitmaps;
    for (const IconPixels& icon : windowIcons())
        if (ALLEGRO_BITMAP* bitmap = iconBitmap(icon))
            bitmaps.push_back(bitmap);
    if (!bitmaps.empty())
        al_set_display_icons(display, int(bitmaps.size()), bitmaps.data());
    // Allegro has copied the pixels to the window.
    const bool set = bitmaps.size() == std::size(EMBEDDED_ICONS);
    for (ALLEGRO_BITMAP* bitmap : bitmaps)
        al_destroy_bitmap(bitmap);
    return set;
}
