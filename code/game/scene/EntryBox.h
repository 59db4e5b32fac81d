#pragma once
// The world box of one scene entry: what the BVH is built from.
#include <glm/vec3.hpp>

struct EntryBox {
    glm::vec3 min;
    glm::vec3 max;
};
