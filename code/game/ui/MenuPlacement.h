#pragma once
// Keeps the menus inside a small game window.  Each window has the place it
// takes in a large one; in a smaller one the windows of a screen move just
// enough that what they show (the text, the buttons) stays inside, and stay
// in their order top to bottom.  The windows themselves are transparent and
// larger than what they show, so only that must fit.
#include <cstddef>

#include <imgui.h>

struct PlacedWindow {
    ImVec2 pos;      // top-left corner
    ImVec2 shownMin; // what it shows, from pos
    ImVec2 shownMax;
};

// `windows` top to bottom, for a width x height game window.  Where the
// height cannot hold them all, the top ones win: they start at the top edge
// and the rest follow below without overlapping.  Each is moved sideways on
// its own, and its left side wins where it is wider than the window.
void fitWindows(PlacedWindow* windows, size_t count, float width, float height);
