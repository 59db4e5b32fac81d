/*
 * Makes and deletes the small scene picture: a colour target, a brightness target and a static
 * scene cache, all of one size. Creation is all or nothing, so a failure at any step runs the same
 * teardown as a normal delete.
 */
#include "StandInPicture.h"

#include <glm/common.hpp>

#include "GlFunctions.h"
#include "RenderResources.h"

glm::uvec2 standInSize(glm::uvec2 renderSize)
{
    // 1920 x 1080 gives 480 x 270; 3 x 2 divides to 0 x 0 and is raised to 1 x 1.
    return glm::max(renderSize / STAND_IN_DIVISOR, glm::uvec2(1u));
}

bool createStandInPicture(glm::uvec2 renderSize, StandInPicture& picture)
{
    const glm::uvec2 size = standInSize(renderSize);
    bool made = createRenderTarget(size.x, size.y, GL_RGBA8, picture.framebuffer, picture.colourTexture) &&
                createRenderTarget(size.x, size.y, GL_RGB16F, picture.brightFramebuffer, picture.brightTexture) &&
                createStaticSceneCache(size, picture.cache);
    if (made) {
        glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
        // Attaching the brightness texture here too lets one pass write both outputs.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, picture.brightTexture, 0);
        made = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!made) {
        destroyStandInPicture(picture);
        return false;
    }
    picture.size = size;
    return true;
}

void destroyStandInPicture(StandInPicture& picture)
{
    deleteRenderTarget(picture.framebuffer, picture.colourTexture);
    deleteRenderTarget(picture.brightFramebuffer, picture.brightTexture);
    destroyStaticSceneCache(picture.cache);
    picture.size = glm::uvec2(0u);
}
