#pragma once
// The renderer: draws a Scene (its entries, BVH nodes and camera) into the
// window.  Everything from init() on needs the window's GL context.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "BloomLevels.h"
#include "KeptTiles.h"
#include "MovingTiles.h"
#include "RenderResources.h"
#include "ShaderPrograms.h"
#include "SnowLayers.h"
#include "SnowPicture.h"
#include "StandInPicture.h"
#include "StarField.h"
#include "StaticSceneCache.h"
#include "WindowFlakes.h"

class Scene;

// How many frames the kept static scene takes to fill again after a resize,
// a change of scale or of the static scene; the stand-in picture shows
// meanwhile.
constexpr uint32_t STATIC_FILL_FRAMES = 6;

class Graphics {
public:
    // Draws `scene`, which must outlive the renderer.
    Graphics(const Scene& scene, float width, float height);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Without init() the renderer makes no GL call, not even when destroyed.
    // Programs, storage buffers, render targets and the noise texture.
    // False when the programs could not all be built.
    bool init();
    // Targets for the current `resolution`; rebuilt by the shell on resize.
    // Where the driver cannot make them, they are made smaller (see
    // `targetFitScale`); false, with no targets, only when not even 1 x 1
    // pixel could be made.  render() then draws no scene.
    bool createRenderTargets();
    void destroyRenderTargets();
    // One frame into the window: scene pass, bloom chain, output pass.
    void render();
    // The two halves of render(): the ray-marched scene into the scene
    // target, then the bloom chain and the output pass into the window.
    void renderScene();
    void renderPostProcessing();
    // The scene's entries as the scene pass reads them: the entry records,
    // and what the BVH's walk finds for each cell of rays.  Within
    // renderScene(), first.
    void uploadScene();
    // The scene pass's draw, tile by tile; `refilled` when the kept images
    // were emptied for this pass.  True when it filled some of them.
    bool drawSceneTiles(bool refilled);
    // Whether this frame's scene pass shows the stand-in alone (the frame
    // that made the targets).
    bool showsStandInAlone(bool refilled) const;
    // The whole scene, small, into the stand-in picture, for the tiles still
    // waiting to be filled.  Within renderScene(), as is the next.
    void drawStandIn();
    // A share of the window-size kept static scene, behind a lower render
    // scale; none in the frame that made it (`madeNow`), which paid for its
    // first writes.  True when it drew some.
    bool fillFullSizeStatic(bool madeNow);
    // Whether the window is drawn in tiles behind a lower render scale
    // (KeptTiles::planOutput), once the scene pass has begun.
    bool windowTiled() const;
    // Whether this frame's snowflakes can be drawn apart at the window's
    // size (making their picture if need be): its static scene is filled,
    // and behind a lower scale the window is drawn in tiles with its sky
    // detail.  `refilled`: the scene pass's kept images were emptied this
    // frame.
    bool canDrawWindowFlakes(bool refilled);
    // Draws them, after the scene pass.
    void drawWindowFlakes();
    // The kept static scene at the window's size: the scene pass's own at
    // full scale, else the window-size one.
    StaticSceneCache& windowStaticCache();
    // Whether the window-size kept static scene is made: a lower render scale.
    bool hasFullSizeStatic() const { return fullSizeTexture != 0; }
    // Whether the output pass adds the window's own stars and falling snow
    // to the sky.
    bool skyDetailLater() const
    {
        return hasFullSizeStatic() && windowStarField.whole() && windowSnow.texture() != 0;
    }
    // Pixel size of bloom level `level` (level 0 is the scene target, at the
    // render size; the chain's levels are the window halved per level, see
    // bloomLevelSize).  Levels finer than bloomEntryLevel() are not made.
    glm::uvec2 levelSize(uint32_t level) const;
    // The bloom chain's first level at the current render size.
    uint32_t bloomEntryLevel() const;
    // Whether that level is the bright part's own size (a render scale of a
    // half or a quarter), and whether the chain's last pass then holds the
    // whole bloom at the render size (no bloom target of its own).
    bool bloomEntryIsBright() const;
    bool bloomHeldByChain() const;
    // The window in whole pixels, at least 1 x 1.
    glm::uvec2 windowSize() const;
    // What the scene pass and the bloom chain render at: the window at
    // `renderScale`, made smaller still (keeping its shape) where the
    // driver's limits call for it.  The output pass scales it up to the
    // window, with the static scene at the window's own size where it is
    // kept (see `fullSizeCache`); the menus and the mouse mapping keep the
    // window's size.
    glm::uvec2 renderSize() const;
    // Sets `renderScale` and remakes the render targets if their size
    // changes; the window-size static scene stays.
    void setRenderScale(float scale);
    // The fraction of each side of the window that renderSize() takes.
    double renderFactor() const;

    const Scene& scene;
    glm::vec2 resolution;
    // Fraction of each side of the window the scene renders at: 1 shows
    // every pixel; the loop lowers it on a machine that cannot keep up.
    float renderScale = 1.0f;
    // The largest scale whose targets the driver could make, for the window
    // size `targetFitWindow` only; no bound at any other size.
    float targetFitScale = 1.0f;
    glm::uvec2 targetFitWindow{0u, 0u};
    // The largest width or height a render target or viewport may have:
    // the least of the driver's texture, renderbuffer and viewport limits,
    // asked for by init().  No limit before that.
    uint32_t maxTargetExtent = UINT32_MAX;
    uint32_t frameCount = 0;

    uint32_t sceneProgram = 0, blurProgram = 0, downsampleProgram = 0, outputProgram = 0;
    // The full-size output for a frame that draws no window flakes.
    uint32_t outputWithoutFlakesProgram = 0;
    // The blur that also adds the next smaller bloom level's sum.  Below the
    // window's size, the output pass's two halves: the bloom alone at the
    // render size (with one or, below half the window's size, two fine
    // levels blurred close in), then the window.  Where the chain's first
    // level is the render size, its last blur adds the close-in blur and
    // is that bloom (blurAddNearProgram).
    uint32_t blurAddProgram = 0, bloomProgram = 0, bloomLowScaleProgram = 0, upscaleProgram = 0;
    uint32_t blurAddNearProgram = 0;
    // The window's short-cut tiles (OutputPlan), with the window-size
    // static scene: kept colours, kept colours under moving shadows, sky
    // (with the stars' glints, without, and without moving shapes near
    // either), moving shapes without sky.
    uint32_t upscaleKeptTilesProgram = 0, upscaleShadedTilesProgram = 0, upscaleSkyTilesProgram = 0;
    uint32_t upscaleGlintlessSkyTilesProgram = 0, upscaleClearSkyTilesProgram = 0;
    uint32_t upscaleSolidTilesProgram = 0;
    // And the tiles where snowflakes drawn at the window's size may show,
    // over sky tiles and over the rest.
    uint32_t upscaleFlakesInSkyTilesProgram = 0, upscaleFlakeTilesProgram = 0;
    // The scene shader made to only take kept colours, for the kept tiles,
    // and to work out only the sky beside them, for the sky tiles; and the
    // sky alone without glints or kept colours, for the clear sky tiles.
    uint32_t keptTilesProgram = 0, skyTilesProgram = 0, clearSkyTilesProgram = 0;
    // The scene shader made to walk no camera ray, for tiles with kept
    // static hits where only a moving shadow can show.
    uint32_t litTilesProgram = 0;
    // The scene shader made to only scale up the stand-in picture.
    uint32_t standInTilesProgram = 0;
    // The scene shader made to fill the window-size kept static scene.
    uint32_t staticFillProgram = 0;
    // Lists of screen tiles, a point each, one per pass that draws tiles
    // (the scene pass, the window-size fill, the window's upscale), so
    // that no upload waits for an earlier pass of the frame to be drawn.
    GrowingStorage sceneTileList, fillTileList, outputTileList;
    // The widest square of tiles a pass draws as one point (TileSquares.h),
    // in tiles: 4, or less where the driver's points are smaller.
    uint32_t maxTileSquare = 1;
    // Whether the window's tiles take their short cuts (OutputPlan); off,
    // the whole window takes the whole upscale, as tests compare.  And what the
    // last frame drew.
    bool outputShortCuts = true;
    // Whether the snowflakes are drawn at the window's size where they can
    // be (windowFlakes); off, they are scaled up with the rest, as tests
    // compare.
    bool windowSizeFlakes = true;
    OutputPlan outputPlan;
    // How the last frame's scene pass drew its tiles, and whether its sky
    // left the stars and snow to the output pass (skyDetailLater).
    TilePlan scenePlan;
    bool sceneSkyDetailLater = false;
    // The moving entries the last scene pass drew (movingSceneDigest).
    uint64_t lastMovingDigest = 0;
    KeptTiles keptTiles;
    // The falling snow of the frame, drawn flake by flake before the scene
    // pass, for the sky of the scene target and of the stand-in picture, with
    // its programs.
    SnowPicture sceneSnow, standInSnow;
    SnowPrograms snowPrograms;
    // The snow layers' shifts of the frame, for every snow picture.
    FrameSnowLayerShifts snowShifts;
    // The stars averaged over the window pixels each render pixel covers.
    uint32_t skyStarsProgram = 0;
    // The same, averaging the window's own field (windowStarField).
    uint32_t skyStarsFromWindowProgram = 0;
    StarField starField;
    uint32_t flakePatternProgram = 0;
    // Every entry's snowflake pattern, worked out before each scene pass:
    // MAX_SCENE_ENTRIES x 2 texels.
    uint32_t flakePatternFramebuffer = 0, flakePatternTexture = 0;
    uint32_t quadVertexArray = 0;
    uint32_t entryBuffer = 0;
    // What the BVH's walk finds for bundles of rays (RayCells.h): the
    // entries' boxes, and the cells' lists.
    uint32_t rayBoxBuffer = 0;
    GrowingStorage rayCellStorage;
    uint32_t noiseTexture = 0;
    uint32_t sceneFramebuffer = 0, sceneTexture = 0;
    // Bloom: bright[0] is the scene pass's bright part; bright[k] is level k,
    // and after the chain the sum of its blur and every smaller level's;
    // blur[k] is level k blurred one way.  Only levels from the entry level
    // on are made (blur[0] never).
    uint32_t brightFramebuffers[BLOOM_LEVELS] = {}, brightTextures[BLOOM_LEVELS] = {};
    uint32_t blurFramebuffers[BLOOM_LEVELS] = {}, blurTextures[BLOOM_LEVELS] = {};
    // The whole bloom at the render size, when that is smaller than the
    // window (at the window's size the output pass draws it straight in) and
    // the chain does not hold it (bloomHeldByChain).
    uint32_t bloomFramebuffer = 0, bloomTexture = 0;
    StaticSceneCache staticCache;
    StandInPicture standIn;
    // Behind a lower render scale, the static scene is kept at the window's
    // own size too, filled a little each frame; the output pass shows its
    // colours wherever the scene pass saw the static scene alone.  None at
    // scale 1, or where the window is larger than a target may be.
    StaticSceneCache fullSizeCache;
    KeptTiles fullSizeTiles;
    // With it, the window's own star field and falling snow, which the
    // output pass adds where the sky shows (the scene pass then leaves them
    // out of the sky).
    StarField windowStarField;
    SnowPicture windowSnow;
    // And, once the window-size static scene is filled (at full scale too,
    // where it is the scene pass's own), the frame's snowflakes at the
    // window's size, with their programs (the flakes, and their light for
    // the bloom): the scene pass then leaves them out of its colour and
    // bright part.  `windowFlakesDrawn` says whether this frame draws them.
    WindowFlakes windowFlakes;
    uint32_t windowFlakesProgram = 0, emptyWindowFlakesProgram = 0, flakeBrightProgram = 0;
    bool windowFlakesDrawn = false;
    std::vector<FlakeOutline> windowFlakeOutlines; // this frame's
    // What the fill's draws write to (nothing reads it): window size.
    uint32_t fullSizeFramebuffer = 0, fullSizeTexture = 0;
    glm::uvec2 fullSizeExtent{0u, 0u};
    // Frames a refill of the kept images is spread over; 1 fills them in the
    // frame that emptied them (the exact picture at once, as tests want).
    uint32_t staticFillFrames = STATIC_FILL_FRAMES;
    // Whether the targets were made since the last scene pass (a resize, a
    // change of scale): that frame pays for their first writes and for the
    // star fields of a new size, so a spread fill starts with the next one.
    bool targetsMade = false;
    // The window size at which the driver refused the window-size static
    // scene.
    glm::uvec2 fullSizeRefusedAt{0u, 0u};
    // Whether the last scene pass filled kept images emptied by a resize, a
    // change of scale, another camera or a changed static entry, marching
    // the static scene there: a frame that says nothing about the machine's
    // steady speed.
    bool refilledStaticScene = false;

private:
    // Every program with its modules: init() links them all, the
    // destructor deletes them.
    std::vector<ProgramRecipe> programRecipes();
    // Links every program, each vertex module built once; false if any
    // failed.
    bool linkPrograms();
    // One try at every target, at renderSize(); false leaves none.
    bool makeRenderTargets();
    // The targets at the render size, and the window-size static scene.
    void destroyScaledTargets();
    void destroyFullSizeStatic();
    // Whether a lower render scale keeps the static scene at the window's
    // size too (the driver can make targets that large), and making it.
    bool wantsFullSizeStatic() const;
    bool makeFullSizeStatic();
    // The frame's camera and static entries (staticSceneDigest), for the
    // keys of every kept image the scene pass draws into: worked out as
    // the pass starts.
    uint64_t sceneDigest = 0;
    // Where moving shapes and their shadows are this frame, for the tiles of
    // the scene pass and of the window's upscale: made as the pass starts.
    std::optional<MovingOutlines> movingOutlines;
    // The scene target as the scene program's output, at the render size.
    void bindScenePicture();
    // `snow` for the scene programs' sky.
    void bindSnowPicture(const SnowPicture& snow);
    // The camera, the time and the entries: the same for every target.
    void setSceneUniforms(uint32_t program);
    // What the target drawn into wants: its size, and whether its sky leaves
    // the stars and the falling snow out.  Each draw into a target sets it.
    void setTargetUniforms(uint32_t program, glm::uvec2 size, bool detailLater, bool flakesLater = false);
    // The uniform locations each program kept (a specialization can drop
    // some), asked for once at start-up.
    std::vector<std::pair<uint32_t, UniformLocations>> programUniforms;
    UniformLocations uniformsOf(uint32_t program) const;
    // The screen tiles' lower left pixels into `list`, bound for a draw.
    void uploadTiles(GrowingStorage& list, const std::vector<uint32_t>& origins);
    // `tiles` of the uploaded tiles from `first`, a point of `side` pixels
    // each, in a target of `size`, with `program` (GL_PROGRAM_POINT_SIZE
    // enabled).
    void drawTiles(uint32_t program, uint32_t first, uint32_t tiles, glm::uvec2 size,
                   uint32_t side = SCREEN_TILE_SIZE);
    // One program's squares of tiles from list entry `first` on, as many of
    // each side as `counts` says (TileSquares.h); returns how many entries
    // they take.
    uint32_t drawSquares(uint32_t program, uint32_t first, const uint32_t* counts, glm::uvec2 size);
    // The whole viewport with `program`, its tile mode off.
    void drawWhole(uint32_t program);
    // The window behind a lower render scale: the scene colour (or the
    // window-size static colour) and the bloom at the render size, `bloom`,
    // both scaled up.
    void drawUpscale(uint32_t bloom);
    // Settles the tiles' check against the kept colours of `cache`.
    void checkKeptTiles(KeptTiles& tiles, const StaticSceneCache& cache, glm::uvec2 size);
};
