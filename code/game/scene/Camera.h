#pragma once
// The fixed camera the scene is seen through, and the mapping from a window
// pixel back onto the playfield plane.  No GL: the renderer hands these
// values to the scene shader.
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "EntryBox.h"
#include "PlaneOutline.h"

struct Camera {
    glm::vec3 pos{0.0f};
    glm::vec3 target{0.0f};
    // 1 / tan(fov / 2): the focal distance in units of the picture's height.
    float invFov = 0.0f;
    // Columns: the camera's side, up and back axes.
    glm::mat3 view{0.0f};
};

// The game's camera: 39 units in front of the playfield's middle, looking
// straight at it with a 45-degree vertical field of view.  With these
// values the view is the identity.
Camera fixedCamera();

// Where `box` shows to the camera: its corners on the image plane at unit
// distance (along the view's side and up axes), where the scene shader's
// camera rays cross it; the whole plane if a corner is at or behind the
// camera.
PlaneOutline imageOutline(const Camera& camera, const EntryBox& box);

// Where the camera ray through window pixel (mx, my) of a window of `window`
// pixels meets the plane z = 0.
glm::vec2 pointUnderMouse(const Camera& camera, glm::vec2 window, float mx, float my);
