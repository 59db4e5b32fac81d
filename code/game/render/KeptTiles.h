#pragma once
// Which screen tiles of the scene pass can take their colour from the kept
// static colours (static_cache.glsl) instead of being worked out again.  A
// tile qualifies once every one of its pixels has its colour kept (found by
// reading the colour image back after the first frame the tile was drawn
// in full with nothing moving near) and for as long as nothing moving can
// show in it this frame.  The sky changes with time, so tiles holding some
// sky (every other pixel's colour kept) go to a program that works out the
// sky alone there: no ray is walked through the scene.
//
// After the images are emptied, marching the whole static scene again in one
// frame would stall the game for seconds on a slow machine.  So the tiles
// are filled a share at a time, over `fillFrames` frames; a tile still
// waiting takes the stand-in picture (StandInPicture.h) instead.  The
// shares are spread over the whole picture (each 2 x 2 block of tiles gives
// one tile to each quarter of the fill), so that every filling frame costs
// about the same: the ground costs far more to march than the sky.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

// How a frame draws its tiles: the draw list holds `kept` tiles for the kept
// tiles' program, then `clearSky` for the clear sky tiles' (sky alone, its
// stars without a glint), then `sky` for the sky tiles' (kept colours and
// sky), then
// `lit` for the lit tiles' (filled tiles where only a moving shadow may
// show: the camera rays meet the kept static hits), then `full` for the
// scene program (`filled` of them filling their kept images in this frame),
// then `standIn` waiting for their turn.
// `unchanged` tiles are in no list: kept-colour tiles that the kept tiles'
// program drew in the last frame too, and that nothing drew over since, so
// the scene target holds just what it would draw again; and lit tiles that
// show no sky likewise, while every moving entry is as it was (their
// shadows too: a paused game, a menu).  Nor are `steadySky` tiles: clear
// sky tiles that the clear sky tiles' program drew in the last frame too,
// where only the falling snow changes the sky; it draws just the
// `skyBlocks` blocks of SKY_BLOCK_SIZE pixels where the snow changed
// (listed apart).
struct TilePlan {
    uint32_t kept = 0, clearSky = 0, sky = 0, lit = 0, full = 0, standIn = 0;
    uint32_t filled = 0;
    uint32_t unchanged = 0;
    uint32_t steadySky = 0, skyBlocks = 0;
};

// The side of the blocks in which the clear sky is drawn again where the
// snow changed: small enough to leave most of the sky alone, large enough
// that each block, a point, costs little to set up.
constexpr uint32_t SKY_BLOCK_SIZE = 8;
// The grid of such blocks over a picture of `pictureSize` pixels.
glm::uvec2 skyBlockCount(glm::uvec2 pictureSize);

// What changed since the last plan, for the tiles that keep what the
// picture holds (besides what drawnOver() was told).
struct SincePlan {
    // For each block of the skyBlockCount grid, whether the sky's snow
    // changed there; empty when not known (every clear sky tile is drawn
    // whole).
    std::vector<uint8_t> skyChanges;
    // Whether every moving entry is as it was, and so is its shadow.
    bool movingSame = false;
};

// How the output pass behind a lower render scale draws the window (the
// window-size kept images' tiles): `kept` tiles, where every pixel shows its
// kept colour and nothing moving nor its shadow can show; `shaded` tiles,
// the same but for moving shadows (no moving shape in them or the tiles
// around them), which darken the kept colours as the scene pixels say;
// `sky` tiles, where they and the tiles around them are all sky (moving
// shapes may show in front); `solid` tiles, where they and the tiles around
// them hold no sky (moving shapes show in front of kept colours);
// `flakesInSky` and `flakes`, where snowflakes drawn at the window's size
// may show, over sky tiles and over the rest; then `mixed` for the rest.
// The sky tiles come in three lists: `clearSky`, where the window's stars
// hold no glint and no moving shape is in them or the tiles around them
// (the scene there is the sky's gradient alone); `sky`, the rest without a
// glint; and `skyGlints`, where the stars hold one (or may).
struct OutputPlan {
    uint32_t kept = 0, shaded = 0, clearSky = 0, sky = 0, skyGlints = 0, solid = 0, flakesInSky = 0, flakes = 0,
             mixed = 0;
};

// The order tiles fill in: spread over the picture (see above), or row by
// row from the bottom, where each frame's check then reads back only a band
// of rows (for a fill spread over many frames, each taking little).
enum class FillOrder : uint8_t { SPREAD, ROWS };

class KeptTiles {
public:
    // Every tile waiting to be filled again, a share in each of the next
    // `fillFrames` frames (at least 1): new kept images, or another scene
    // program.
    void reset(glm::uvec2 pictureSize, uint32_t program, uint32_t fillFrames = 1,
               FillOrder order = FillOrder::SPREAD);
    bool matches(glm::uvec2 pictureSize, uint32_t program) const { return size == pictureSize && sceneProgram == program; }
    // Spreads what is left of the fill over about `fillFrames` frames' worth
    // of shares of the whole (at least 1).
    void setFillFrames(uint32_t fillFrames);
    // The next plan fills nothing (every tile waiting takes the stand-in):
    // for a frame that has other large work to do.
    void holdFill() { fillHeld = true; }

    // This frame's draw lists: the tiles' lower left pixels (x | y << 16),
    // in the plan's order; `moving` marks the tiles something moving or its
    // shadow may show in (MovingTiles.h).  `glints`: for each tile, whether
    // the picture's stars hold a glint in it; empty when not known (every
    // tile may).  `since`: what changed since the last plan.  With the
    // sky's changes, the blocks of steady clear sky tiles to draw again go
    // to `skyBlocks` (lower left pixels, the last column and row moved in as
    // the tiles' are); a block that reaches into a tile of another program
    // has its clear sky tiles drawn whole instead.
    TilePlan plan(const std::vector<uint8_t>& moving, std::vector<uint32_t>& origins,
                  const std::vector<uint8_t>& glints = {}, const SincePlan& since = {},
                  std::vector<uint32_t>* skyBlocks = nullptr);
    // Whether some tiles still wait to be filled.
    bool filling() const { return nextFill < states.size(); }
    // Something other than the scene pass drew over the pixels from
    // `first` to `last` (both included) of the picture: the tiles there
    // are drawn again when next their colours are kept.
    void drawnOver(glm::uvec2 first, glm::uvec2 last);
    // The same for the whole picture (a new scene target, another sky).
    void drawnOverAll() { std::fill(lastProgram.begin(), lastProgram.end(), DRAWN_OVER); }

    // The output pass's draw lists, in the plan's order; `moving` as for
    // plan().  `readsScene`: whether tiles that read the scene picture may
    // take short cuts (shaded, sky and solid tiles): it shows no stand-in,
    // and the scene pixels a window pixel blends lie within the tiles around
    // it.
    // `flakes`: whether this frame's snowflakes are drawn at the window's
    // size, to be shown where they may be (MOVING_FLAKE).  `glints`: for
    // each tile, whether the window's stars hold a glint in it; empty when
    // not known (every tile may).
    OutputPlan planOutput(const std::vector<uint8_t>& moving, bool readsScene, bool flakes,
                          const std::vector<uint8_t>& glints, std::vector<uint32_t>& origins) const;

    // For kept images that no pass draws from directly (the window-size
    // ones behind a lower render scale), filled by a program that moving
    // things do not disturb: this frame's share of new tiles.  Returns their
    // number.
    uint32_t planFill(std::vector<uint32_t>& origins);

    // The tiles this frame drew in full with nothing moving near, still
    // unknown: whether their colours are now all kept; and those it filled
    // with something moving near: whether they hold sky.  None: false.
    bool needsCheck() const { return !candidates.empty() || !skyCandidates.empty(); }
    // The rows of pixels the check reads, [first, first + count).
    glm::uvec2 checkRows() const;
    // Takes the colour image's rows given by checkRows() (RGBA floats, the
    // kept flag in alpha: 1 kept, -1 the sky, 0 neither) and settles every
    // candidate.
    void check(const std::vector<float>& rgbaRows);

    // Tiles whose every colour is kept; tiles with sky and kept colours only
    // (all sky included).
    uint32_t keptCount() const;
    uint32_t skyCount() const;

private:
    // FILLING: filled in this frame (UNKNOWN from the next).  KEPT: every
    // colour kept; SKY: some sky, every other colour kept; SKY_ONLY: all sky.
    enum State : uint8_t { UNFILLED, FILLING, UNKNOWN, KEPT, SKY, SKY_ONLY, NEVER };
    // Appends every tile, asking `programOf` once for each: program 0's
    // tiles first, then program 1's and so on, each in tile order.  Returns
    // how many each program has.
    template <size_t N, typename Picks>
    std::array<uint32_t, N> listByProgram(Picks programOf, std::vector<uint32_t>& origins) const;
    // Whether `holds` is true of tile t and of every tile around it.
    template <typename Holds>
    bool allAround(uint32_t t, Holds holds) const;
    // Calls `visit` with every tile that holds some of the pixels from
    // `first` to `last` (both included).
    template <typename Visit>
    void forTilesOver(glm::uvec2 first, glm::uvec2 last, Visit visit) const;
    // Of the tiles whose program this plan, `programs`, is the clear sky's:
    // those that hold the last plan's sky (1 in the result) but in the
    // blocks `skyChanges` marks, which go to `skyBlocks`.
    std::vector<uint8_t> planSkyBlocks(const std::vector<uint8_t>& programs, uint8_t clearSky,
                                       const std::vector<uint8_t>& skyChanges, std::vector<uint32_t>& skyBlocks) const;
    // Marks this frame's share of fillOrder as filling and lists them;
    // tiles filling since the last frame become unknown.
    uint32_t startFill(std::vector<uint32_t>* origins);
    glm::uvec2 origin(uint32_t tile) const;
    // As the draw lists hold it: x | y << 16.
    uint32_t packedOrigin(uint32_t tile) const;

    glm::uvec2 size{0u, 0u};
    glm::uvec2 tiles{0u, 0u};
    uint32_t sceneProgram = 0;
    std::vector<uint8_t> states;
    // The program whose colours each tile of the picture holds from the last
    // plan (drawn then, or left as they were), DRAWN_OVER where something
    // else drew over them since.
    static constexpr uint8_t DRAWN_OVER = 0xFF;
    std::vector<uint8_t> lastProgram;
    // The tiles in the order they are filled; those before `nextFill` are,
    // `fillShare` more each frame.
    std::vector<uint32_t> fillOrder;
    uint32_t nextFill = 0;
    uint32_t fillShare = 1;
    bool fillHeld = false;
    std::vector<uint32_t> candidates;
    // Tiles filled in this frame with something moving near, whose flags
    // are read only for skyFree.
    std::vector<uint32_t> skyCandidates;
    // 1 for the tiles known to show no sky (their every static hit is a
    // surface).
    std::vector<uint8_t> skyFree;
};
