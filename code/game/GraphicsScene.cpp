// Placeholder until the scene data module lands.
#include "Graphics.h"

bool Graphics::addObject(ObjectId, ObjectType, const glm::mat4&) { return true; }
bool Graphics::updateTransforms(const std::vector<ObjectId>&, const std::vector<glm::mat4>&) { return true; }
void Graphics::setSubType(ObjectId, float) {}
void Graphics::removeObjects(const std::vector<ObjectId>& ids) { sceneObjects.removeAll(ids); }
void Graphics::computeEntryBounds(uint32_t, glm::vec3& minOut, glm::vec3& maxOut) const
{
    minOut = glm::vec3(0.0f);
    maxOut = glm::vec3(0.0f);
}
std::vector<GPUNode> Graphics::buildGpuNodes() const { return {}; }
