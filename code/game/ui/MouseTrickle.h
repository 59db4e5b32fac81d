#pragma once
// Hands the mouse to Dear ImGui one step at a time, one frame's events at a
// time.  ImGui 1.86 reads the pointer's position and buttons once a frame,
// so a press, a move and a release that arrive within one slow frame would
// collapse into the last position and state, and the click would be lost.
// Here a button event ends its frame's mouse input: the mouse events after
// it wait for the next frame.  A press reaches ImGui at the place it was
// made, and so does its release when it comes in the very next frame: the
// moves in between were one quick click's, not a drag away.
#include <cstdint>

union ALLEGRO_EVENT;

class MouseTrickle {
public:
    // Made at the start of each frame's events.
    MouseTrickle() = default;
    // True when `event` must wait for the next frame; the events behind it
    // wait too, so that everything keeps its order.
    bool waits(const ALLEGRO_EVENT& event) const;
    // Gives ImGui a mouse event of this frame.  False for any other event,
    // which is the Allegro backend's to give.
    bool feed(const ALLEGRO_EVENT& event);

private:
    // Bit b: button b + 1 went down / up this frame.
    uint32_t pressed = 0, released = 0;
};
