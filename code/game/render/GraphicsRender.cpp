// The renderer's GPU half: start-up, the frame's scene pass and shutdown
// (the bloom chain and the output pass: GraphicsPostProcessing.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "EmbeddedShaders.h"
#include "GlFunctions.h"
#include "Graphics.h"
#include "LightPosition.h"
#include "MovingTiles.h"
#include "RayCells.h"
#include "RenderResources.h"
#include "Scene.h"
#include "ShaderPrograms.h"
#include "SnowLayers.h"
#include "TileSquares.h"

namespace {

// Room for every entry the scene can hold.
constexpr uint32_t ENTRY_BUFFER_BYTES = MAX_SCENE_ENTRIES * sizeof(SceneEntry);
constexpr uint32_t RAY_BOX_BUFFER_BYTES = MAX_SCENE_ENTRIES * sizeof(RayBox);
static_assert(ENTRY_BUFFER_BYTES == 16384 && RAY_BOX_BUFFER_BYTES == 8192, "storage buffer sizes");

// Uniform locations and texture units, as the shaders declare them.
enum SceneUniform : GLint {
    SCENE_CAM_POS = 0,
    SCENE_CAM_TARGET = 1,
    SCENE_CAM_INV_FOV = 2,
    SCENE_CAM_VIEW = 3,
    SCENE_RESOLUTION = 6,
    SCENE_FRAME_COUNT = 7,
    SCENE_ENTRY_COUNT = 8,
    SCENE_WINDOW_SIZE = 9,
    SCENE_SKY_DETAIL_LATER = 10,
    SCENE_FLAKES_LATER = 11,
};
// Rows of the snowflake pattern table (flake_patterns.frag).
constexpr uint32_t FLAKE_PATTERN_ROWS = 2;
// The full-screen vertex shader's tile mode (fullscreen_quad.vert).
constexpr GLint TILES_ON = 100;
constexpr GLint TILES_TARGET_SIZE = 101;
constexpr GLint TILES_SIDE = 102;
constexpr GLuint TILE_LIST_BINDING = 2;
// What the BVH's walk finds for bundles of rays (RayCells.h).
constexpr GLuint RAY_BOX_BINDING = 5;
constexpr GLuint RAY_CELL_BINDING = 6;
// The scene shader's specialization constants that make it the kept tiles',
// the stand-in tiles' and the window-size static fill's.
constexpr ShaderConstant KEPT_TILES_ONLY = {0, 1};
// The blurs that add the smaller level's sum, and the close-in blur too
// (blur.frag's BLUR_ADDS); the output pass's stages below
// the window's size (output.frag's OUTPUT_STAGE).
constexpr ShaderConstant BLUR_ADDS_SMALLER = {0, 1};
constexpr ShaderConstant BLUR_ADDS_SMALLER_AND_NEAR = {0, 2};
constexpr ShaderConstant OUTPUT_BLOOM = {0, 1};
constexpr ShaderConstant OUTPUT_BLOOM_LOW_SCALE = {0, 2};
constexpr ShaderConstant OUTPUT_UPSCALE = {0, 3};
constexpr ShaderConstant OUTPUT_UPSCALE_KEPT_TILES = {0, 4};
constexpr ShaderConstant OUTPUT_UPSCALE_SKY_TILES = {0, 5};
constexpr ShaderConstant OUTPUT_UPSCALE_SHADED_TILES = {0, 6};
constexpr ShaderConstant OUTPUT_UPSCALE_SOLID_TILES = {0, 7};
constexpr ShaderConstant OUTPUT_UPSCALE_FLAKE_TILES = {0, 8};
constexpr ShaderConstant OUTPUT_UPSCALE_FLAKES_IN_SKY_TILES = {0, 9};
constexpr ShaderConstant OUTPUT_UPSCALE_GLINTLESS_SKY_TILES = {0, 10};
constexpr ShaderConstant OUTPUT_UPSCALE_CLEAR_SKY_TILES = {0, 11};
constexpr ShaderConstant OUTPUT_WITHOUT_FLAKES = {0, 12};
constexpr ShaderConstant STAND_IN_TILES_ONLY = {1, 1};
constexpr ShaderConstant STATIC_FILL_ONLY = {2, 1};
constexpr ShaderConstant SKY_TILES_ONLY = {3, 1};
constexpr ShaderConstant LIT_TILES_ONLY = {4, 1};
constexpr ShaderConstant CLEAR_SKY_TILES_ONLY = {5, 1};
// The star field program that averages the window's own field.
constexpr ShaderConstant STARS_FROM_WINDOW_FIELD = {0, 1};
// The snow's programs that put the stars back all over a snow picture, and
// that take last frame's snow away.
constexpr ShaderConstant RESTORES_STARS = {0, 1};
constexpr ShaderConstant EMPTIES_SNOW = {1, 1};
// The window flakes' program that empties their picture where flakes were.
constexpr ShaderConstant EMPTIES_WINDOW_FLAKES = {0, 1};
// Texture units of the stand-in picture for the stand-in tiles' program, and
// of the snow picture for the scene programs' sky.
constexpr GLuint STAND_IN_COLOUR_UNIT = 3;
constexpr GLuint STAND_IN_BRIGHT_UNIT = 4;
constexpr GLuint SNOW_PICTURE_UNIT = 10;

void deleteProgram(uint32_t& program)
{
    if (program != 0)
        glDeleteProgram(program);
    program = 0;
}

void setViewport(glm::uvec2 size) { glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y)); }

} // namespace

Graphics::Graphics(const Scene& scene, float width, float height) : scene(scene), resolution(width, height)
{
    // The output pass alone reads the window's snow.
    windowSnow.eightBits = true;
}

// Deletes only what exists, so a renderer whose init() never ran makes no
// GL call here.
Graphics::~Graphics()
{
    destroyRenderTargets();
    for (const ProgramRecipe& recipe : programRecipes())
        deleteProgram(*recipe.program);
    for (GrowingStorage* list : {&sceneTileList, &fillTileList, &outputTileList})
        list->destroy();
    sceneSnow.destroy();
    standInSnow.destroy();
    destroyStarField(starField);
    windowSnow.destroy();
    windowFlakes.destroy();
    deleteRenderTarget(flakePatternFramebuffer, flakePatternTexture);
    deleteStorageBuffer(entryBuffer);
    deleteStorageBuffer(rayBoxBuffer);
    rayCellStorage.destroy();
    if (noiseTexture != 0)
        glDeleteTextures(1, &noiseTexture);
    noiseTexture = 0;
    if (quadVertexArray != 0)
        glDeleteVertexArrays(1, &quadVertexArray);
    quadVertexArray = 0;
}

std::vector<ProgramRecipe> Graphics::programRecipes()
{
    constexpr uint32_t QUAD = SHADER_FULLSCREEN_QUAD_VERT;
    constexpr uint32_t SPRITES = SHADER_SNOW_SPRITES_VERT;
    constexpr uint32_t FLAKES = SHADER_WINDOW_FLAKES_VERT;
    return {
        {&sceneProgram, QUAD, SHADER_SCENE_FRAG, nullptr},
        {&keptTilesProgram, QUAD, SHADER_SCENE_FRAG, &KEPT_TILES_ONLY},
        {&skyTilesProgram, QUAD, SHADER_SCENE_FRAG, &SKY_TILES_ONLY},
        {&clearSkyTilesProgram, QUAD, SHADER_SCENE_FRAG, &CLEAR_SKY_TILES_ONLY},
        {&litTilesProgram, QUAD, SHADER_SCENE_FRAG, &LIT_TILES_ONLY},
        {&standInTilesProgram, QUAD, SHADER_SCENE_FRAG, &STAND_IN_TILES_ONLY},
        {&staticFillProgram, QUAD, SHADER_SCENE_FRAG, &STATIC_FILL_ONLY},
        {&blurProgram, QUAD, SHADER_BLUR_FRAG, nullptr},
        {&blurAddProgram, QUAD, SHADER_BLUR_FRAG, &BLUR_ADDS_SMALLER},
        {&blurAddNearProgram, QUAD, SHADER_BLUR_FRAG, &BLUR_ADDS_SMALLER_AND_NEAR},
        {&downsampleProgram, QUAD, SHADER_DOWNSAMPLE_FRAG, nullptr},
        {&outputProgram, QUAD, SHADER_OUTPUT_FRAG, nullptr},
        {&outputWithoutFlakesProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_WITHOUT_FLAKES},
        {&bloomProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_BLOOM},
        {&bloomLowScaleProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_BLOOM_LOW_SCALE},
        {&upscaleProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_UPSCALE},
        {&upscaleKeptTilesProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_UPSCALE_KEPT_TILES},
        {&upscaleSkyTilesProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_UPSCALE_SKY_TILES},
        {&upscaleGlintlessSkyTilesProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_UPSCALE_GLINTLESS_SKY_TILES},
        {&upscaleClearSkyTilesProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_UPSCALE_CLEAR_SKY_TILES},
        {&upscaleShadedTilesProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_UPSCALE_SHADED_TILES},
        {&upscaleSolidTilesProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_UPSCALE_SOLID_TILES},
        {&upscaleFlakeTilesProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_UPSCALE_FLAKE_TILES},
        {&upscaleFlakesInSkyTilesProgram, QUAD, SHADER_OUTPUT_FRAG, &OUTPUT_UPSCALE_FLAKES_IN_SKY_TILES},
        {&flakePatternProgram, QUAD, SHADER_FLAKE_PATTERNS_FRAG, nullptr},
        {&skyStarsProgram, QUAD, SHADER_SKY_STARS_FRAG, nullptr},
        {&skyStarsFromWindowProgram, QUAD, SHADER_SKY_STARS_FRAG, &STARS_FROM_WINDOW_FIELD},
        {&snowPrograms.flakes, SPRITES, SHADER_SNOW_SPRITES_FRAG, nullptr},
        {&snowPrograms.restoresStars, SPRITES, SHADER_SNOW_SPRITES_FRAG, &RESTORES_STARS},
        {&snowPrograms.emptiesSnow, SPRITES, SHADER_SNOW_SPRITES_FRAG, &EMPTIES_SNOW},
        {&windowFlakesProgram, FLAKES, SHADER_WINDOW_FLAKES_FRAG, nullptr},
        {&emptyWindowFlakesProgram, FLAKES, SHADER_WINDOW_FLAKES_FRAG, &EMPTIES_WINDOW_FLAKES},
        {&flakeBrightProgram, FLAKES, SHADER_FLAKE_BRIGHT_FRAG, nullptr},
    };
}

bool Graphics::linkPrograms()
{
    const EmbeddedShader* shaders = embeddedShaders();
    std::array<uint32_t, EMBEDDED_SHADER_COUNT> vertexShaders{};
    std::array<bool, EMBEDDED_SHADER_COUNT> tried{};
    bool linked = true;
    for (const ProgramRecipe& recipe : programRecipes()) {
        uint32_t& vertex = vertexShaders[recipe.vertex];
        if (!tried[recipe.vertex])
            buildShader(shaders[recipe.vertex], vertex);
        tried[recipe.vertex] = true;
        if (vertex != 0)
            linkProgram(vertex, shaders[recipe.fragment], *recipe.program, recipe.constant);
        linked = linked && *recipe.program != 0;
    }
    for (uint32_t shader : vertexShaders)
        if (shader != 0)
            glDeleteShader(shader);
    checkGLErrors();
    return linked;
}

bool Graphics::init()
{
    // Allegro's context set-up leaves errors behind that are not ours.
    discardPendingGLErrors();

    if (!linkPrograms()) {
        std::printf("Failed to find shaders in 'shaders' directory.\n");
        return false;
    }
    programUniforms.clear();
    for (const ProgramRecipe& recipe : programRecipes())
        programUniforms.emplace_back(*recipe.program, activeUniformLocations(*recipe.program));

    glGenVertexArrays(1, &quadVertexArray);
    windowStarField.marksGlintTiles = true;
    starField.marksGlintTiles = true;
    // Squares of tiles as wide as the driver draws points.
    const uint32_t pointSide = largestPointSide();
    maxTileSquare = pointSide >= 4u * SCREEN_TILE_SIZE ? 4u : pointSide >= 2u * SCREEN_TILE_SIZE ? 2u : 1u;
    checkGLErrors();

    entryBuffer = createStorageBuffer(ENTRY_BUFFER_BYTES);
    rayBoxBuffer = createStorageBuffer(RAY_BOX_BUFFER_BYTES);
    maxTargetExtent = queryMaxTargetExtent();
    if (!createRenderTargets())
        return false; // not even the smallest: the driver cannot render
    createNoiseTexture(noiseTexture);
    if (!createRenderTarget(MAX_SCENE_ENTRIES, FLAKE_PATTERN_ROWS, GL_RGBA32F, flakePatternFramebuffer,
                            flakePatternTexture)) {
        std::printf("Failed to make the snowflake pattern table\n");
        return false;
    }
    return true;
}

void Graphics::renderScene()
{
    // The window-size static scene, a frame after the targets it goes with.
    const bool fullSizeMadeNow = !targetsMade && !hasFullSizeStatic() && wantsFullSizeStatic() &&
                      fullSizeRefusedAt != windowSize() && makeFullSizeStatic();
    uploadScene();
    sceneDigest = staticSceneDigest(scene.camera, scene.entries(), scene.entryCount());
    movingOutlines.emplace(scene, glm::vec3(LIGHT_POSITION_X, LIGHT_POSITION_Y, LIGHT_POSITION_Z));
    const bool refilled = bindStaticSceneCache(staticCache, staticSceneKey(sceneDigest, levelSize(0)));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVertexArray);
    // The star fields, once per size.  The window's own, for a lower scale,
    // waits until the kept images are filled, and then takes a share of its
    // rows a frame: a frame that draws a window's worth of stars would take
    // twice as long as the frames around it.  Until it is whole the sky
    // keeps its stars at the render size, and its snow.
    // After a change of scale the window's own field is there to average.
    if (windowStarField.whole() && windowStarField.pictureSize == windowSize())
        updateStarFieldFrom(starField, skyStarsFromWindowProgram, windowStarField, levelSize(0));
    else
        updateStarField(starField, skyStarsProgram, noiseTexture, levelSize(0), windowSize());
    const bool filled = !refilled && keptTiles.matches(levelSize(0), sceneProgram) && !keptTiles.filling();
    if (hasFullSizeStatic() && filled) {
        const uint32_t rows = (windowSize().y + STATIC_FILL_FRAMES - 1) / STATIC_FILL_FRAMES;
        updateStarField(windowStarField, skyStarsProgram, noiseTexture, windowSize(), windowSize(), rows);
    }
    // The frame's snow for the scene target's sky; and with the window's
    // stars, the window's own, drawn before the scene pass asks whether the
    // sky leaves it out.
    const glm::vec2* shifts = snowShifts.of(frameCount);
    windowFlakesDrawn = canDrawWindowFlakes(refilled);
    // The frame that made the targets shows the stand-in alone (its own
    // snow): the scene's snow waits for the next, spreading the first
    // writes of the new targets over two frames.
    if (!showsStandInAlone(refilled))
        sceneSnow.drawOverStars(snowPrograms, starField, frameCount, shifts, levelSize(0));
    if (hasFullSizeStatic() && windowStarField.whole())
        windowSnow.drawOverStars(snowPrograms, windowStarField, frameCount, shifts, windowSize());
    glBindTexture(GL_TEXTURE_2D, noiseTexture);

    // The snowflake patterns of this frame's entries, read by the scene pass.
    setViewport({MAX_SCENE_ENTRIES, FLAKE_PATTERN_ROWS});
    glUseProgram(flakePatternProgram);
    glBindFramebuffer(GL_FRAMEBUFFER, flakePatternFramebuffer);
    drawFullScreen();

    glUseProgram(sceneProgram);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, flakePatternTexture);
    glActiveTexture(GL_TEXTURE0);
    setSceneUniforms(sceneProgram);
    bindStarField(starField);
    bindSnowPicture(sceneSnow);

    bindScenePicture();
    refilledStaticScene = drawSceneTiles(refilled);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    targetsMade = false;
    if (hasFullSizeStatic() && fillFullSizeStatic(fullSizeMadeNow))
        refilledStaticScene = true;

    if (windowFlakesDrawn)
        drawWindowFlakes();
    glBindVertexArray(0);
    unbindStarField();
    for (GLuint unit : {SNOW_PICTURE_UNIT, STATIC_SURFACE_READ_UNIT, STATIC_HIT_READ_UNIT, STATIC_COLOUR_READ_UNIT,
                        STAND_IN_BRIGHT_UNIT, STAND_IN_COLOUR_UNIT, 1u, 0u}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
}

// Only the used prefix of the entries is copied.  Where the scene's rays can
// meet which entries: the BVH walked once for each cell of the screen and of
// the light's view.
void Graphics::uploadScene()
{
    uploadStorage(entryBuffer, 0, scene.entries(), size_t(scene.entryCount()) * sizeof(SceneEntry));
    const RayCells cells(scene, glm::vec3(LIGHT_POSITION_X, LIGHT_POSITION_Y, LIGHT_POSITION_Z), windowSize());
    uploadStorage(rayBoxBuffer, RAY_BOX_BINDING, cells.boxes().data(), cells.boxes().size() * sizeof(RayBox));
    rayCellStorage.upload(RAY_CELL_BINDING, cells.words().data(), cells.words().size() * sizeof(uint32_t), 0.5);
}

// The camera, the time and the entries, for the scene program in use:
// `program`.  Only what it kept (its specialization may drop some).
void Graphics::setSceneUniforms(uint32_t program)
{
    const UniformLocations active = uniformsOf(program);
    const Camera& camera = scene.camera;
    if (active.takes(SCENE_CAM_POS, GL_FLOAT_VEC3))
        glUniform3fv(SCENE_CAM_POS, 1, &camera.pos.x);
    if (active.takes(SCENE_CAM_TARGET, GL_FLOAT_VEC3))
        glUniform3fv(SCENE_CAM_TARGET, 1, &camera.target.x);
    if (active.takes(SCENE_CAM_INV_FOV, GL_FLOAT))
        glUniform1f(SCENE_CAM_INV_FOV, camera.invFov);
    if (active.takes(SCENE_CAM_VIEW, GL_FLOAT_MAT3))
        glUniformMatrix3fv(SCENE_CAM_VIEW, 1, GL_TRUE, &camera.view[0][0]);
    if (active.takes(SCENE_FRAME_COUNT, GL_UNSIGNED_INT))
        glUniform1ui(SCENE_FRAME_COUNT, frameCount);
    if (active.takes(SCENE_ENTRY_COUNT, GL_UNSIGNED_INT))
        glUniform1ui(SCENE_ENTRY_COUNT, scene.entryCount());
    const glm::vec2 window(windowSize());
    if (active.takes(SCENE_WINDOW_SIZE, GL_FLOAT_VEC2))
        glUniform2fv(SCENE_WINDOW_SIZE, 1, &window.x);
    checkGLErrors();
}

// A program linked elsewhere (a test's variant of the scene shader) is
// asked for its locations each time.
UniformLocations Graphics::uniformsOf(uint32_t program) const
{
    for (const auto& [linked, uniforms] : programUniforms)
        if (linked == program)
            return uniforms;
    return activeUniformLocations(program);
}

// The scene target at the render size, colour and brightness at once, for
// the scene program, which is in use.
void Graphics::bindScenePicture()
{
    const glm::uvec2 size = levelSize(0);
    setViewport(size);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    const GLenum colourAndBrightness[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, colourAndBrightness);
    setTargetUniforms(sceneProgram, size, skyDetailLater(), windowFlakesDrawn);
}

// Only the scene target's sky leaves its stars and snow to the output pass,
// and only behind a lower scale (skyDetailLater); so too the snowflakes,
// once they are drawn at the window's size.
void Graphics::setTargetUniforms(uint32_t program, glm::uvec2 size, bool detailLater, bool flakesLater)
{
    const glm::vec2 targetSize(size);
    glUniform2fv(SCENE_RESOLUTION, 1, &targetSize.x);
    const UniformLocations active = uniformsOf(program);
    if (active.takes(SCENE_SKY_DETAIL_LATER, GL_BOOL))
        glUniform1i(SCENE_SKY_DETAIL_LATER, detailLater);
    if (active.takes(SCENE_FLAKES_LATER, GL_BOOL))
        glUniform1i(SCENE_FLAKES_LATER, flakesLater);
}

void Graphics::bindSnowPicture(const SnowPicture& snow)
{
    glActiveTexture(GL_TEXTURE0 + SNOW_PICTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, snow.texture());
    glActiveTexture(GL_TEXTURE0);
}

void Graphics::drawStandIn()
{
    // Its own snow first: the sprites take their own program and target.
    standInSnow.drawOverStars(snowPrograms, starField, frameCount, snowShifts.of(frameCount), standIn.size);
    bindSnowPicture(standInSnow);
    glUseProgram(sceneProgram);
    bindStaticSceneCache(standIn.cache, staticSceneKey(sceneDigest, standIn.size));
    setViewport(standIn.size);
    glBindFramebuffer(GL_FRAMEBUFFER, standIn.framebuffer);
    const GLenum colourAndBrightness[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, colourAndBrightness);
    // The stand-in picture's sky keeps its stars.
    setTargetUniforms(sceneProgram, standIn.size, false);
    glUniform1i(TILES_ON, 0);
    drawFullScreen();

    // Back to the full picture, its own snow and kept images.
    bindSnowPicture(sceneSnow);
    bindStaticSceneCache(staticCache, staticCache.key);
    bindScenePicture();
}

// Whether this frame's scene pass shows the stand-in alone, filling no kept
// tiles: the frame that made the targets (and so emptied the kept images,
// `refilled`), when the fill is spread over frames.
bool Graphics::showsStandInAlone(bool refilled) const
{
    const glm::uvec2 size = levelSize(0);
    return refilled && targetsMade && standIn.size.x != 0 && staticFillFrames > 1 && size.x >= SCREEN_TILE_SIZE &&
           size.y >= SCREEN_TILE_SIZE;
}

// The scene program over the picture, one point per 16 x 16 tile, except
// where the kept tiles' program can stand in (tiles whose every colour is
// kept and where nothing moving can show), where the sky tiles' can (the
// same, but with some sky), where the lit tiles' can (no moving shape, only
// its shadow, can show) and where the stand-in picture does (tiles waiting
// to be filled).  A picture smaller than a tile is drawn
// whole.
bool Graphics::drawSceneTiles(bool refilled)
{
    const glm::uvec2 size = levelSize(0);
    if (size.x < SCREEN_TILE_SIZE || size.y < SCREEN_TILE_SIZE) {
        scenePlan = TilePlan{};
        drawFullScreen();
        return refilled;
    }
    // A frame that made the targets fills nothing, yet it is no steady frame.
    bool held = false;
    if (refilled || !keptTiles.matches(size, sceneProgram)) {
        keptTiles.reset(size, sceneProgram, standIn.size.x != 0 ? staticFillFrames : 1u);
        held = showsStandInAlone(refilled);
        if (held)
            keptTiles.holdFill();
    }
    // The sky leaving its stars and snow to the output pass, or taking them
    // back, changes all of it.
    if (targetsMade || skyDetailLater() != sceneSkyDetailLater)
        keptTiles.drawnOverAll();
    sceneSkyDetailLater = skyDetailLater();
    std::vector<uint32_t> origins;
    // Snowflakes drawn at the window's size are no moving shape to the scene
    // pass: tiles where only they show take the cheaper programs.  Sky tiles
    // where the stars hold no glint leave the glints out.
    static const std::vector<uint8_t> unknown;
    const bool glintsKnown = starField.whole() && starField.pictureSize == size;
    // Clear sky tiles change only where the snow picture did (when it was
    // drawn this frame), lit tiles without sky only where something moving
    // did.
    SincePlan since;
    if (sceneSnow.drewFrame(frameCount))
        sceneSnow.markChanges(SKY_BLOCK_SIZE, since.skyChanges);
    const uint64_t movingDigest = movingSceneDigest(scene.entries(), scene.entryCount(), frameCount);
    since.movingSame = movingDigest == lastMovingDigest;
    lastMovingDigest = movingDigest;
    std::vector<uint32_t> skyBlocks;
    scenePlan = keptTiles.plan(movingOutlines->tiles(size, !windowFlakesDrawn), origins,
                               glintsKnown ? starField.glintInTile : unknown, since, &skyBlocks);
    const TilePlan& plan = scenePlan;
    if (plan.standIn > 0)
        drawStandIn();

    // Drawn in squares where a program's tiles fill a block of the grid.
    enum { KEPT, CLEAR_SKY, SKY, LIT, FULL, STAND_IN, PROGRAMS };
    const uint32_t tiles[PROGRAMS] = {plan.kept, plan.clearSky, plan.sky, plan.lit, plan.full, plan.standIn};
    uint32_t squares[PROGRAMS][TILE_SQUARE_KINDS];
    gatherTileSquares(tileCount(size), maxTileSquare, origins, tiles, PROGRAMS, &squares[0][0]);
    // The sky's blocks after the squares.
    const uint32_t blocksFirst = static_cast<uint32_t>(origins.size());
    origins.insert(origins.end(), skyBlocks.begin(), skyBlocks.end());
    uploadTiles(sceneTileList, origins);
    glEnable(GL_PROGRAM_POINT_SIZE);
    uint32_t first = drawSquares(keptTilesProgram, 0, squares[KEPT], size);
    // The other scene programs take this frame's uniforms too.
    for (const auto& [program, which] : {std::pair{clearSkyTilesProgram, CLEAR_SKY}, std::pair{skyTilesProgram, SKY},
                                         std::pair{litTilesProgram, LIT}}) {
        if (tiles[which] > 0 || (which == CLEAR_SKY && plan.skyBlocks > 0)) {
            glUseProgram(program);
            setSceneUniforms(program);
            setTargetUniforms(program, size, skyDetailLater());
        }
        first += drawSquares(program, first, squares[which], size);
        if (which == CLEAR_SKY)
            drawTiles(program, blocksFirst, plan.skyBlocks, size, SKY_BLOCK_SIZE);
    }
    first += drawSquares(sceneProgram, first, squares[FULL], size);
    if (plan.standIn > 0) {
        glActiveTexture(GL_TEXTURE0 + STAND_IN_COLOUR_UNIT);
        glBindTexture(GL_TEXTURE_2D, standIn.colourTexture);
        glActiveTexture(GL_TEXTURE0 + STAND_IN_BRIGHT_UNIT);
        glBindTexture(GL_TEXTURE_2D, standIn.brightTexture);
        glActiveTexture(GL_TEXTURE0);
        glUseProgram(standInTilesProgram);
        setTargetUniforms(standInTilesProgram, size, skyDetailLater());
        drawSquares(standInTilesProgram, first, squares[STAND_IN], size);
    }
    glDisable(GL_PROGRAM_POINT_SIZE);

    checkKeptTiles(keptTiles, staticCache, size);
    return plan.filled > 0 || held;
}

void Graphics::uploadTiles(GrowingStorage& list, const std::vector<uint32_t>& origins)
{
    list.upload(TILE_LIST_BINDING, origins.data(), origins.size() * sizeof(uint32_t));
}

void Graphics::drawWhole(uint32_t program)
{
    glUseProgram(program);
    glUniform1i(TILES_ON, 0);
    drawFullScreen();
}

void Graphics::drawTiles(uint32_t program, uint32_t first, uint32_t tiles, glm::uvec2 size, uint32_t side)
{
    if (tiles == 0)
        return;
    const glm::vec2 targetSize(size);
    glUseProgram(program);
    glUniform1i(TILES_ON, 1);
    glUniform2fv(TILES_TARGET_SIZE, 1, &targetSize.x);
    glUniform1f(TILES_SIDE, float(side));
    glDrawArrays(GL_POINTS, static_cast<GLint>(first), static_cast<GLsizei>(tiles));
}

uint32_t Graphics::drawSquares(uint32_t program, uint32_t first, const uint32_t* counts, glm::uvec2 size)
{
    uint32_t drawn = 0;
    for (size_t kind = 0; kind < TILE_SQUARE_KINDS; ++kind) {
        drawTiles(program, first + drawn, counts[kind], size, TILE_SQUARE_SIDES[kind] * SCREEN_TILE_SIZE);
        drawn += counts[kind];
    }
    return drawn;
}

// The window-size kept static scene fills at about the pace of the render
// size's own refill, a share of the pixels that pass marches: a full-size
// frame's worth of marching would stall a lower scale for seconds.
bool Graphics::fillFullSizeStatic(bool madeNow)
{
    const glm::uvec2 window = windowSize();
    const bool refilled = bindStaticSceneCache(fullSizeCache, staticSceneKey(sceneDigest, window));
    if (refilled || !fullSizeTiles.matches(window, staticFillProgram)) {
        fullSizeTiles.reset(window, staticFillProgram, 1u, FillOrder::ROWS);
        if (madeNow)
            fullSizeTiles.holdFill();
    }
    // The pace follows the scale, which may change while it fills.
    const glm::uvec2 render = levelSize(0);
    const double share = double(render.x) * render.y / (double(window.x) * window.y);
    fullSizeTiles.setFillFrames(static_cast<uint32_t>(std::ceil(STATIC_FILL_FRAMES / share)));
    std::vector<uint32_t> origins;
    const uint32_t count = fullSizeTiles.planFill(origins);
    if (count == 0)
        return false;

    uploadTiles(fillTileList, origins);
    setViewport(window);
    glBindFramebuffer(GL_FRAMEBUFFER, fullSizeFramebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glUseProgram(staticFillProgram);
    setSceneUniforms(staticFillProgram);
    // Nothing shows this target's sky.
    setTargetUniforms(staticFillProgram, window, false);
    glEnable(GL_PROGRAM_POINT_SIZE);
    drawTiles(staticFillProgram, 0, count, window);
    glDisable(GL_PROGRAM_POINT_SIZE);
    // The output pass reads the colours as a texture.
    imageEntryPoints().memoryBarrier(GL_ALL_BARRIER_BITS);
    checkKeptTiles(fullSizeTiles, fullSizeCache, window);
    return true;
}

// Within their budget (flakesWithinBudget).
bool Graphics::canDrawWindowFlakes(bool refilled)
{
    const glm::uvec2 window = windowSize();
    const bool whole = renderSize() == window;
    const StaticSceneCache& cache = windowStaticCache();
    // Filled for this frame's static scene, not emptied by it.
    const bool filled = cache.filled && cache.key == staticSceneKey(sceneDigest, window) &&
                        (whole ? !refilled && keptTiles.matches(window, sceneProgram) && !keptTiles.filling()
                               : windowTiled() && skyDetailLater() && !fullSizeTiles.filling());
    if (!windowSizeFlakes || !movingOutlines || !filled)
        return false;
    // No flake in view: nothing to clear or draw.
    windowFlakeOutlines = movingOutlines->flakes(window);
    return !windowFlakeOutlines.empty() && flakesWithinBudget(windowFlakeOutlines, window, windowFlakesDrawn) &&
           windowFlakes.prepare(window);
}

StaticSceneCache& Graphics::windowStaticCache() { return renderSize() == windowSize() ? staticCache : fullSizeCache; }

// Over the window-size static scene, every pixel of which is filled.
void Graphics::drawWindowFlakes()
{
    const glm::uvec2 window = windowSize();
    bindStaticSceneCache(windowStaticCache(), staticSceneKey(sceneDigest, window));
    glUseProgram(windowFlakesProgram);
    setSceneUniforms(windowFlakesProgram);
    windowFlakes.draw(windowFlakesProgram, emptyWindowFlakesProgram, windowFlakeOutlines, window);
    std::vector<FlakeOutline> brightOutlines;
    for (const FlakeOutline& flake : windowFlakeOutlines)
        brightOutlines.push_back(renderOutline(flake, levelSize(0), window));
    windowFlakes.drawBright(flakeBrightProgram, brightOutlines, sceneTexture, brightFramebuffers[0], levelSize(0));
    // Their light is no kept colour's.
    for (const FlakeOutline& bright : brightOutlines)
        keptTiles.drawnOver(bright.first, bright.last);
}

// Which of the tiles drawn in full with nothing moving near now have every
// colour kept: read back once, when such tiles appear.
void Graphics::checkKeptTiles(KeptTiles& tiles, const StaticSceneCache& cache, glm::uvec2 size)
{
    if (!tiles.needsCheck())
        return;
    const glm::uvec2 rows = tiles.checkRows();
    std::vector<float> rgba(size_t(size.x) * rows.y * 4);
    imageEntryPoints().memoryBarrier(GL_ALL_BARRIER_BITS);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cache.colourFramebuffer);
    glReadPixels(0, static_cast<GLint>(rows.x), static_cast<GLsizei>(size.x), static_cast<GLsizei>(rows.y), GL_RGBA,
                 GL_FLOAT, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    tiles.check(rgba);
}

void Graphics::render()
{
    // No targets could be made (see createRenderTargets): the window is left
    // black, and the menus are still drawn over it.
    if (sceneFramebuffer == 0) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    renderScene();
    renderPostProcessing();
}
