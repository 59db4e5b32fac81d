#pragma once
// The world box of one scene entry: what the BVH is built from.
#include <glm/vec3.hpp>

struct EntryBox {
    glm::vec3 min;
    glm::vec3 max;
};

// The box's eight corners: bit 0 of the index picks max x, bit 1 max y,
// bit 2 max z.
inline void boxCorners(const EntryBox& box, glm::vec3 out[8])
{
    for (int i = 0; i < 8; ++i)
        out[i] = glm::vec3(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z);
}
