// The frame after the scene pass: the bloom chain and the output pass into
// the window.
//
// The chain's levels are the window halved one to four times (BloomLevels.h).
// The scene's bright part is reduced to the first level no larger than
// itself and on down; each level is blurred (vertically, then horizontally)
// and, from the smallest up, the horizontal pass adds the smaller level's
// sum, so that one texture holds the whole chain.  The output pass adds
// that sum, the finest levels' blur (four lookups of the bright part) and
// the scene colour, and tone-maps: at the window's size straight into the
// window; below it, the bloom is summed at the render size first and the
// window pass scales both up.  Nothing is blurred at the full size.
#include <algorithm>

#include "GlFunctions.h"
#include "Graphics.h"
#include "RenderResources.h"
#include "StepLength.h"
#include "TileSquares.h"

namespace {

// Uniform locations and texture units, as the shaders declare them.
constexpr GLint DOWNSAMPLE_RESOLUTION = 1;
constexpr GLint BLUR_HORIZONTAL = 10;
constexpr GLint BLUR_RESOLUTION = 11;
constexpr GLint BLUR_WEIGHT = 12;
constexpr GLint BLUR_WINDOW_PIXEL = 13;
constexpr GLint BLUR_NEAR_LEVELS = 14;
constexpr GLuint BLUR_SMALLER_SUM_UNIT = 1, BLUR_BRIGHT_UNIT = 2;
constexpr GLint OUTPUT_RESOLUTION = 11;
constexpr GLint OUTPUT_FULL_SIZE_STATIC = 12;
constexpr GLint OUTPUT_WINDOW_PIXEL = 13;
constexpr GLint OUTPUT_TIME = 14;
constexpr GLint OUTPUT_SKY_DETAIL = 15;
constexpr GLuint OUTPUT_SCENE_UNIT = 0, OUTPUT_BRIGHT_UNIT = 1, OUTPUT_SUM_UNIT = 2;
constexpr GLuint OUTPUT_FULL_SIZE_UNIT = 6;
constexpr GLuint OUTPUT_STAR_STEADY_UNIT = 7, OUTPUT_STAR_GLINT_UNIT = 8, OUTPUT_SNOW_UNIT = 9;
constexpr GLuint OUTPUT_FLAKES_UNIT = 10;

void setViewport(glm::uvec2 size) { glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y)); }

void setSize(GLint location, glm::uvec2 size)
{
    glUniform2f(location, static_cast<float>(size.x), static_cast<float>(size.y));
}

void bindTexture(GLuint unit, uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

} // namespace

bool Graphics::bloomEntryIsBright() const { return levelSize(bloomEntryLevel()) == levelSize(0); }

bool Graphics::bloomHeldByChain() const { return bloomEntryIsBright() && bloomEntryLevel() + 1 < BLOOM_LEVELS; }

bool Graphics::windowTiled() const
{
    const glm::uvec2 window = windowSize();
    return outputShortCuts && movingOutlines && hasFullSizeStatic() &&
           fullSizeTiles.matches(window, staticFillProgram) && window.x <= maxTargetExtent &&
           window.y <= maxTargetExtent && window.x >= SCREEN_TILE_SIZE && window.y >= SCREEN_TILE_SIZE;
}

// Where the window-size static scene is kept, the window is drawn in tiles,
// each with the program its tile needs (see KeptTiles::planOutput); a
// window wider or higher than the largest viewport is drawn whole in parts,
// gl_FragCoord counting window pixels, so that each samples its own.
void Graphics::drawUpscale(uint32_t bloom)
{
    const glm::uvec2 window = windowSize();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bindTexture(OUTPUT_SCENE_UNIT, sceneTexture);
    bindTexture(OUTPUT_SUM_UNIT, bloom);
    bindTexture(OUTPUT_FULL_SIZE_UNIT, fullSizeCache.colourTexture);
    // The window's stars and snow, where the scene's sky left them out.
    const bool detail = skyDetailLater();
    bindTexture(OUTPUT_STAR_STEADY_UNIT, detail ? windowStarField.steadyTexture : 0);
    bindTexture(OUTPUT_STAR_GLINT_UNIT, detail ? windowStarField.glintTexture : 0);
    bindTexture(OUTPUT_SNOW_UNIT, detail ? windowSnow.texture() : 0);
    bindTexture(OUTPUT_FLAKES_UNIT, windowFlakesDrawn ? windowFlakes.texture() : 0);
    const bool tiled = windowTiled();
    outputPlan = OutputPlan{};
    // The tiles' programs, in the plan's order (the last, the whole upscale,
    // also draws an untiled window), and how many squares of tiles of each
    // side each draws.
    constexpr size_t PROGRAMS = 9;
    const uint32_t programs[PROGRAMS] = {upscaleKeptTilesProgram,        upscaleShadedTilesProgram,
                                         upscaleClearSkyTilesProgram,    upscaleGlintlessSkyTilesProgram,
                                         upscaleSkyTilesProgram,         upscaleSolidTilesProgram,
                                         upscaleFlakesInSkyTilesProgram, upscaleFlakeTilesProgram,
                                         upscaleProgram};
    uint32_t squares[PROGRAMS][TILE_SQUARE_KINDS] = {};
    if (tiled) {
        // Shaded and sky tiles blend the scene pixels around each window
        // pixel, which must lie within the tiles around it and show no
        // stand-in.
        const glm::vec2 reach = glm::vec2(window) / glm::vec2(renderSize());
        const bool readsScene = keptTiles.matches(levelSize(0), sceneProgram) && !keptTiles.filling() &&
                                std::max(reach.x, reach.y) < float(SCREEN_TILE_SIZE - 1);
        std::vector<uint32_t> origins;
        // Where the window's stars hold no glint, sky tiles leave it out.
        const std::vector<uint8_t> none;
        const bool glintsKnown = windowStarField.whole() && windowStarField.pictureSize == window;
        const std::vector<uint8_t>& glints = glintsKnown ? windowStarField.glintInTile : none;
        outputPlan =
            fullSizeTiles.planOutput(movingOutlines->tiles(window), readsScene, windowFlakesDrawn, glints, origins);
        const OutputPlan& plan = outputPlan;
        const uint32_t tiles[PROGRAMS] = {plan.kept,      plan.shaded, plan.clearSky,   plan.sky,   plan.skyGlints,
                                          plan.solid,     plan.flakesInSky, plan.flakes, plan.mixed};
        gatherTileSquares(tileCount(window), maxTileSquare, origins, tiles, PROGRAMS, &squares[0][0]);
        uploadTiles(outputTileList, origins);
    }
    for (uint32_t program : programs) {
        glUseProgram(program);
        const UniformLocations active = uniformsOf(program);
        if (active.takes(OUTPUT_FULL_SIZE_STATIC, GL_BOOL))
            glUniform1i(OUTPUT_FULL_SIZE_STATIC, hasFullSizeStatic());
        // As the scene shader counts it.
        if (active.takes(OUTPUT_TIME, GL_FLOAT))
            glUniform1f(OUTPUT_TIME, float(frameCount) / float(STEPS_PER_SECOND));
        if (active.takes(OUTPUT_SKY_DETAIL, GL_FLOAT))
            glUniform1f(OUTPUT_SKY_DETAIL, detail ? 1.0f : 0.0f);
        if (active.takes(OUTPUT_RESOLUTION, GL_FLOAT_VEC2))
            setSize(OUTPUT_RESOLUTION, window);
    }
    if (tiled) {
        setViewport(window);
        glEnable(GL_PROGRAM_POINT_SIZE);
        uint32_t first = 0;
        for (size_t k = 0; k < PROGRAMS; ++k)
            first += drawSquares(programs[k], first, squares[k], window);
        glDisable(GL_PROGRAM_POINT_SIZE);
        return;
    }
    const uint64_t part = maxTargetExtent;
    for (uint64_t y = 0; y < window.y; y += part) {
        for (uint64_t x = 0; x < window.x; x += part) {
            glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(std::min(part, window.x - x)),
                       static_cast<GLsizei>(std::min(part, window.y - y)));
            drawWhole(upscaleProgram);
        }
    }
}

// The samplers take their units from the shaders' bindings.
void Graphics::renderPostProcessing()
{
    glBindVertexArray(quadVertexArray);
    glActiveTexture(GL_TEXTURE0);
    const uint32_t entry = bloomEntryLevel();

    // Reduce: the entry level from the bright part, each further level from
    // the one before (one linear lookup: a 2 x 2 average when halving).  An
    // entry level of the bright part's own size (a render scale of a half or
    // a quarter) is the bright part as it is: it is read from there.
    const bool entryIsBright = bloomEntryIsBright();
    const auto reduced = [&](uint32_t k) { return brightTextures[k == entry && entryIsBright ? 0 : k]; };
    glUseProgram(downsampleProgram);
    for (uint32_t k = entry + (entryIsBright ? 1 : 0); k < BLOOM_LEVELS; ++k) {
        const glm::uvec2 size = levelSize(k);
        setViewport(size);
        glBindFramebuffer(GL_FRAMEBUFFER, brightFramebuffers[k]);
        glBindTexture(GL_TEXTURE_2D, k == entry ? brightTextures[0] : reduced(k - 1));
        setSize(DOWNSAMPLE_RESOLUTION, size);
        drawFullScreen();
    }

    // Blur and sum, from the smallest level up: vertically into the scratch
    // level, then horizontally back, adding the smaller level's sum.  A
    // first level of the render size then adds the close-in blur as well,
    // and holds the whole bloom.
    const glm::uvec2 render = renderSize();
    const glm::uvec2 window = windowSize();
    const glm::vec2 windowPixel = glm::vec2(render) / glm::vec2(window);
    const bool bloomInChain = bloomHeldByChain();
    for (uint32_t k = BLOOM_LEVELS; k-- > entry;) {
        const glm::uvec2 size = levelSize(k);
        const bool smaller = k + 1 < BLOOM_LEVELS;
        const bool near = k == entry && bloomInChain;
        setViewport(size);
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            glUseProgram(!horizontal ? blurProgram : near ? blurAddNearProgram : smaller ? blurAddProgram : blurProgram);
            glBindFramebuffer(GL_FRAMEBUFFER, horizontal ? brightFramebuffers[k] : blurFramebuffers[k]);
            bindTexture(0, horizontal ? blurTextures[k] : reduced(k));
            if (horizontal && smaller)
                bindTexture(BLUR_SMALLER_SUM_UNIT, brightTextures[k + 1]);
            if (horizontal && near) {
                bindTexture(BLUR_BRIGHT_UNIT, brightTextures[0]);
                glUniform2fv(BLUR_WINDOW_PIXEL, 1, &windowPixel.x);
                glUniform1f(BLUR_NEAR_LEVELS, static_cast<float>(bloomNearLevels(entry)));
            }
            glUniform1i(BLUR_HORIZONTAL, horizontal);
            setSize(BLUR_RESOLUTION, size);
            glUniform1f(BLUR_WEIGHT, horizontal && k == entry ? bloomEntryWeight(entry) : 1.0f);
            drawFullScreen();
        }
    }

    // Output: at the window's size, straight into the window; below it, the
    // whole bloom at the render size (unless the chain made it), then the
    // window.
    const bool whole = render == window;
    if (whole || !bloomInChain) {
        setViewport(render);
        const uint32_t wholeProgram = windowFlakesDrawn ? outputProgram : outputWithoutFlakesProgram;
        glUseProgram(whole ? wholeProgram : bloomNearLevels(entry) > 1 ? bloomLowScaleProgram : bloomProgram);
        glBindFramebuffer(GL_FRAMEBUFFER, whole ? 0 : bloomFramebuffer);
        bindTexture(OUTPUT_SCENE_UNIT, sceneTexture);
        bindTexture(OUTPUT_BRIGHT_UNIT, brightTextures[0]);
        bindTexture(OUTPUT_SUM_UNIT, brightTextures[entry]);
        if (whole && windowFlakesDrawn)
            bindTexture(OUTPUT_FLAKES_UNIT, windowFlakes.texture());
        setSize(OUTPUT_RESOLUTION, render);
        glUniform2fv(OUTPUT_WINDOW_PIXEL, 1, &windowPixel.x);
        drawFullScreen();
    }
    if (!whole)
        drawUpscale(bloomInChain ? brightTextures[entry] : bloomTexture);
    for (GLuint unit : {OUTPUT_FLAKES_UNIT, OUTPUT_SNOW_UNIT, OUTPUT_STAR_GLINT_UNIT, OUTPUT_STAR_STEADY_UNIT,
                        OUTPUT_FULL_SIZE_UNIT, OUTPUT_SUM_UNIT, OUTPUT_BRIGHT_UNIT, OUTPUT_SCENE_UNIT})
        bindTexture(unit, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    checkGLErrors();
}
