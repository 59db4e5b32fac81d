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

glm::vec2 pointUnderMouse(const Camera& camera, glm::vec2 window, float mx, float my)
{
    const float w = window.x;
    const float h = window.y;
    const glm::vec3 d = glm::normalize(glm::vec3(w / 2.0f - mx, my - h / 2.0f, h * camera.invFov));
    const glm::vec3 r = camera.view * d;
    const float t = -(camera.pos.z / r.z);
    return {camera.pos.x + t * r.x, camera.pos.y + t * r.y};
}
