#include "MenuPlacement.h"

#include <algorithm>

void fitWindows(PlacedWindow* windows, size_t count, float width, float height)
{
    for (size_t i = 0; i < count; ++i) {
        PlacedWindow& w = windows[i];
        w.pos.x = std::min(w.pos.x, width - w.shownMax.x);
        w.pos.x = std::max(w.pos.x, -w.shownMin.x);
    }
    // Up from the bottom edge, each above the next one's shown top ...
    float bottom = height;
    for (size_t i = count; i-- > 0;) {
        PlacedWindow& w = windows[i];
        w.pos.y = std::min(w.pos.y, bottom - w.shownMax.y);
        bottom = w.pos.y + w.shownMin.y;
    }
    // ... then down from the top edge, which wins when they do not all fit.
    float top = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        PlacedWindow& w = windows[i];
        w.pos.y = std::max(w.pos.y, top - w.shownMin.y);
        top = w.pos.y + w.shownMax.y;
    }
}
