/*
 * Sets up the fixed view and maps both ways between world and picture: box corners are projected
 * to the image plane, and a window pixel is cast back to the plane z = 0. Both mappings use the
 * same position and view axes.
 */
#include "Camera.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

Camera fixedCamera()
{
    Camera camera;
    camera.pos = glm::vec3(0.0f, 0.0f, 39.0f);
    camera.target = glm::vec3(0.0f, 0.0f, 0.0f);
    camera.invFov = static_cast<float>(1.0 / std::tan(glm::pi<double>() / 8.0));
    camera.view = glm::mat3(glm::lookAtRH(camera.pos, camera.target, glm::vec3(0.0f, 1.0f, 0.0f)));
    return camera;
}

PlaneOutline imageOutline(const Camera& camera, const EntryBox& box)
{
    const glm::vec3 forward = glm::normalize(camera.target - camera.pos);
    glm::vec3 corners[8];
    boxCorners(box, corners);
    PlaneOutline outline;
    for (const glm::vec3& corner : corners) {
        const glm::vec3 d = corner - camera.pos;
        const float depth = glm::dot(d, forward);
        // Written so that a NaN depth also selects the whole plane.
        if (!(depth > 1e-3f)) {
            outline.whole = true;
            return outline;
        }
        outline.add(glm::vec2(glm::dot(d, camera.view[0]), glm::dot(d, camera.view[1])) / depth);
    }
    return outline;
}

glm::vec2 pointUnderMouse(const Camera& camera, glm::vec2 window, float mx, float my)
{
    const float w = window.x;
    const float h = window.y;
    // This points backwards, away from the scene, so t comes out negative and flips x and y back.
    // The window's middle gives (0, 0, 1), t = -39 and the point (0, 0).
    const glm::vec3 d = glm::normalize(glm::vec3(w / 2.0f - mx, my - h / 2.0f, h * camera.invFov));
    const glm::vec3 r = camera.view * d;
    const float t = -(camera.pos.z / r.z);
    return {camera.pos.x + t * r.x, camera.pos.y + t * r.y};
}
