#pragma once
// Where a box shows on a plane of directions seen from one point (the
// camera's image plane, the light's view looking down): the rectangle
// around its corners there, or the whole plane when the box reaches behind
// the point.
#include <cmath>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

struct PlaneOutline {
    glm::vec2 lo{INFINITY}, hi{-INFINITY};
    bool whole = false;

    void add(glm::vec2 at)
    {
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
    }
    // Nothing added yet (a whole outline may be empty too).
    bool empty() const { return !(lo.x <= hi.x); }
};
