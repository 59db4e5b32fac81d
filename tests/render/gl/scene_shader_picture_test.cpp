// Small hand-made scenes through the real scene pass, read back from the
// scene colour target: the sky, the snowman's growth, the shadow ray and the
// cap on entries per ray; close-ups of the objects from the game's camera
// with a longer focal length, and the objects' contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "PngWriter.h"
#include "Gameplay.h"
#include "GlTestContext.h"
#include "GameplayShared.h"
#include "Graphics.h"
#include "Scene.h"
#include "SceneTarget.h"
#include "ShaderPrograms.h"
#include "spirv_scene_step_count_frag.h"

namespace {

constexpr int WIDTH = 160, HEIGHT = 120;
// The fixed camera: at (0, 0, 39) looking down -z, focal length 2.4142137
// window heights.
constexpr float CAM_Z = 39.0f;
constexpr float FOCAL = HEIGHT * 2.4142137f;

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

struct Picture {
    std::vector<uint8_t> rgb; // bottom row first, as GL reads
    Rgb at(int x, int y) const
    {
        const size_t i = (size_t(y) * WIDTH + size_t(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Channel-wise median of one row: robust against stars and snowflakes.
    Rgb rowMedian(int y) const
    {
        std::vector<int> channel[3];
        for (int x = 0; x < WIDTH; ++x) {
            const Rgb c = at(x, y);
            channel[0].push_back(c.r);
            channel[1].push_back(c.g);
            channel[2].push_back(c.b);
        }
        int median[3];
        for (int k = 0; k < 3; ++k) {
            std::nth_element(channel[k].begin(), channel[k].begin() + WIDTH / 2, channel[k].end());
            median[k] = channel[k][WIDTH / 2];
        }
        return {median[0], median[1], median[2]};
    }
};

// The pixel a world point lands on, with the focal length `zoom` times the game's.
void project(const glm::vec3& p, int& x, int& y, float zoom = 1.0f)
{
    const float scale = zoom * FOCAL / (CAM_Z - p.z);
    x = static_cast<int>(std::floor(WIDTH * 0.5f + p.x * scale));
    y = static_cast<int>(std::floor(HEIGHT * 0.5f + p.y * scale));
}

glm::mat4 translation(const glm::vec3& t) { return glm::translate(glm::mat4(1.0f), t); }

class ScenePicture : public ::testing::Test {
protected:
    static Scene* scene;
    static Graphics* graphics;

    static void SetUpTestSuite()
    {
        if (!gltest::display())
            return;
        scene = new Scene();
        graphics = new Graphics(*scene, WIDTH, HEIGHT);
        if (!graphics->init()) {
            delete graphics;
            graphics = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete graphics;
        graphics = nullptr;
        delete scene;
        scene = nullptr;
    }

    void SetUp() override
    {
        if (!gltest::display()) {
            GTEST_SKIP() << "no OpenGL 4.6 context";
        }
        ASSERT_NE(graphics, nullptr) << "renderer did not start";
        clear();
        zoom(1.0f);
    }

    // The game's camera with a focal length `factor` times its own.
    void zoom(float factor) { scene->camera.invFov = factor * 2.4142137f; }

    void clear()
    {
        scene->removeObjects(ids);
        ids.clear();
        transforms.clear();
    }

    ObjectId add(ObjectType type, const glm::vec3& position, float subType = -1.0f, float angle = 0.0f)
    {
        const ObjectId id = nextId++;
        const glm::mat4 transform = glm::rotate(translation(position), angle, glm::vec3(0.0f, 0.0f, 1.0f));
        EXPECT_TRUE(addToScene(*scene, id, type, transform));
        if (subType >= 0.0f)
            scene->setSubType(id, subType);
        ids.push_back(id);
        transforms.push_back(transform);
        return id;
    }

    // The scene pass alone at frame 1, with its colour target read back.
    Picture render()
    {
        scene->updateTransforms(ids, transforms);
        graphics->frameCount = 1;
        renderSceneFilled(*graphics);
        Picture picture;
        picture.rgb.resize(size_t(WIDTH) * HEIGHT * 3);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, graphics->sceneFramebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        EXPECT_TRUE(gltest::takeGLErrors().empty());
        return picture;
    }

    Picture renderSky()
    {
        clear();
        return render();
    }

    // The same scene through the step-counting build of the scene shader:
    // red is the camera march's step count, green 255 where it hit.
    Picture renderStepCounts()
    {
        static uint32_t program = [] {
            uint32_t vertexShader = 0, linked = 0;
            if (buildShader(embeddedShaders()[SHADER_FULLSCREEN_QUAD_VERT], vertexShader)) {
                const EmbeddedShader fragment = {"scene.frag (step count)", "main", spirv_scene_step_count_frag,
                                                 static_cast<uint32_t>(sizeof(spirv_scene_step_count_frag) / 4), 4};
                linkProgram(vertexShader, fragment, linked);
                glDeleteShader(vertexShader);
            }
            return linked;
        }();
        EXPECT_NE(program, 0u) << "step-count shader did not build";
        const uint32_t gameProgram = graphics->sceneProgram;
        graphics->sceneProgram = program;
        Picture picture = render();
        graphics->sceneProgram = gameProgram;
        return picture;
    }

    // The renderer outlives each test, so its objects are tracked alongside.
    static std::vector<ObjectId> ids;
    static std::vector<glm::mat4> transforms;
    static ObjectId nextId;
};

Scene* ScenePicture::scene = nullptr;
Graphics* ScenePicture::graphics = nullptr;
std::vector<ObjectId> ScenePicture::ids;
std::vector<glm::mat4> ScenePicture::transforms;
ObjectId ScenePicture::nextId = 0;

TEST_F(ScenePicture, NoEntriesShowTheSkyBluestAtTheBottom)
{
    const Picture sky = render();
    // Bottom row: (0.1, 0.2, 0.25) of the gradient plus at most 0.01 grain.
    const float fade = 1.0f - 0.5f / HEIGHT;
    const Rgb bottom = sky.rowMedian(0);
    const float expected[3] = {0.1f * fade * 255, 0.2f * fade * 255, 0.25f * fade * 255};
    const int got[3] = {bottom.r, bottom.g, bottom.b};
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(got[k], expected[k] - 1.0f) << "bottom row " << bottom;
        EXPECT_LE(got[k], expected[k] + 3.6f) << "bottom row " << bottom;
    }
    // Top row: the gradient is 0 there; only the grain is left.
    const Rgb top = sky.rowMedian(HEIGHT - 1);
    EXPECT_LE(top.sum(), 6) << "top row " << top;
}

// The snowman (figure at y -9.4 to -1.4, z -7 in its own space) is moved up
// and forward to fill the small picture: it stands at y -4 to 4, z 18.
TEST_F(ScenePicture, SnowmanGrowsWithItsSubType)
{
    const glm::vec3 place(0.0f, 5.4f, 25.0f);
    int bodyX, bodyY, headX, headY, eyeX, eyeY, noseX, noseY;
    project(place + glm::vec3(0.0f, -7.4f, -5.0f), bodyX, bodyY);    // front of the bottom ball
    project(place + glm::vec3(0.0f, -2.2f, -5.9f), headX, headY);    // forehead, above the nose
    project(place + glm::vec3(0.3f, -2.2f, -5.9f), eyeX, eyeY);      // right eye
    project(place + glm::vec3(0.0f, -2.5f, -5.5f), noseX, noseY);    // carrot tip
    const Picture sky = renderSky();

    // Sub-type 0: nothing of the figure shows.  The clipping box has zero
    // height at the figure's base, where the (slightly noise-grown) bottom
    // ball touches it, so a sliver of pixels on that one row may remain.
    add(ObjectType::SNOWMAN, place, 0.0f);
    const Picture nothing = render();
    int baseX, baseY;
    project(place + glm::vec3(0.0f, -9.4f, -7.0f), baseX, baseY);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH && std::abs(y - baseY) > 1; ++x) {
            ASSERT_EQ(nothing.at(x, y), sky.at(x, y)) << "sub-type 0 shows at " << x << ", " << y;
        }
    }

    clear();
    add(ObjectType::SNOWMAN, place, 0.5f);
    const Picture half = render();
    const Rgb body = half.at(bodyX, bodyY);
    EXPECT_GT(std::min({body.r, body.g, body.b}), 40) << "lower ball at 0.5: " << body;
    EXPECT_EQ(half.at(headX, headY), sky.at(headX, headY)) << "head at 0.5 must not show";

    clear();
    add(ObjectType::SNOWMAN, place, 0.98f);
    const Picture noFace = render();
    const Rgb snowEye = noFace.at(eyeX, eyeY), snowNose = noFace.at(noseX, noseY);
    EXPECT_GT(std::min({snowEye.r, snowEye.g, snowEye.b}), 40) << "no eyes at 0.98: " << snowEye;
    EXPECT_GE(snowNose.b, snowNose.g) << "no carrot at 0.98: " << snowNose;

    // Finished: exactly at the win (99 of 100 snow, which the sub-type keeps
    // only to 2^-21) and beyond it.
    for (float progress : {WIN_PROGRESS, 0.999f}) {
        clear();
        add(ObjectType::SNOWMAN, place, progress);
        const Picture finished = render();
        const Rgb eye = finished.at(eyeX, eyeY), nose = finished.at(noseX, noseY);
        EXPECT_LT(eye.sum() * 2, snowEye.sum()) << "dark eye at " << progress << ": " << eye;
        EXPECT_GT(nose.r, nose.g) << "carrot at " << progress << ": " << nose;
        EXPECT_GT(nose.g, nose.b) << "carrot at " << progress << ": " << nose;
        EXPECT_GT(nose.r, nose.b + 40) << "carrot at " << progress << ": " << nose;
    }
}

// The ground (snow, roughness 0.6) lit by the light at (20, 20, 15), then
// with a helper placed between a ground point and the light: that point keeps
// only the ambient 0.2 x albedo (with or without a glinting crystal).
TEST_F(ScenePicture, SurfaceBehindAnOccluderGetsAmbientOnly)
{
    const glm::vec3 groundAt(0.0f, -2.0f, 0.0f);
    const int px = WIDTH * 3 / 10, py = HEIGHT / 5;
    // Where the camera ray of that pixel first meets the hills.
    const glm::vec3 origin(0.0f, 0.0f, CAM_Z);
    const glm::vec3 dir = glm::normalize(glm::vec3(px + 0.5f - WIDTH * 0.5f, py + 0.5f - HEIGHT * 0.5f, -FOCAL));
    auto above = [&](float t) {
        const glm::vec3 p = origin + dir * t - groundAt;
        return p.y - std::cos(p.x * 0.25f + 0.3f) * std::sin(p.z * 0.25f) > 0.0f;
    };
    float near = 0.0f;
    while (near < 100.0f && above(near + 0.01f))
        near += 0.01f;
    float far = near + 0.01f;
    ASSERT_FALSE(above(far));
    for (int i = 0; i < 30; ++i)
        (above(0.5f * (near + far)) ? near : far) = 0.5f * (near + far);
    const glm::vec3 hit = origin + dir * near;
    const glm::vec3 toLight = glm::normalize(glm::vec3(20.0f, 20.0f, 15.0f) - hit);
    const glm::vec3 occluder = hit + toLight * 3.0f;
    // The occluder must not stand in the camera's own view of the point.
    const glm::vec3 fromCam = occluder - origin;
    ASSERT_GT(glm::length(fromCam - dir * glm::dot(fromCam, dir)), 0.6f);

    add(ObjectType::GROUND, groundAt);
    const Rgb lit = render().at(px, py);
    add(ObjectType::HELPER, occluder);
    const Rgb shadowed = render().at(px, py);

    auto ambient = [](float r, float g, float b) { return Rgb{int(r * 51 + 0.5f), int(g * 51 + 0.5f), int(b * 51 + 0.5f)}; };
    const Rgb plain = ambient(0.78f, 0.68f, 0.7f), glint = ambient(0.88f, 0.88f, 1.2f);
    auto near1 = [](const Rgb& a, const Rgb& b) {
        return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
    };
    EXPECT_TRUE(near1(shadowed, plain) || near1(shadowed, glint)) << "shadowed " << shadowed;
    EXPECT_GT(lit.sum(), shadowed.sum() + 60) << "lit " << lit << ", shadowed " << shadowed;
}

// A ray that crosses a moving object's box but misses the object sees the
// hills behind it as if the object were not there.  Rays that graze the
// hills near the horizon take many steps; the object's own distance must not
// eat into them, or the rays stop short and leave a dark patch around the
// object.  Checked in the corners of the object's box, right of its centre
// (its shadow falls to the left).
TEST_F(ScenePicture, RaysPastAnObjectSeeTheHillsAsWithoutIt)
{
    struct Case {
        const char* name;
        ObjectType type;
        float subType;
        float zoom, hillsY;
        float reach, boxHalf; // the object's farthest surface; its box's half-size
    };
    const Case cases[] = {
        {"helper", ObjectType::HELPER, -1.0f, 10.0f, -1.3f, 0.4f, 0.42f},
        {"snowflake", ObjectType::SNOWFLAKE, 0.45f, 9.0f, -1.4f, 0.31f, 0.32f},
        {"fireball", ObjectType::FIREBALL, -1.0f, 6.0f, -2.2f, 0.99f, 1.01f},
    };
    for (const Case& c : cases) {
        clear();
        zoom(c.zoom);
        add(ObjectType::GROUND, {0.0f, c.hillsY, 0.0f});
        const Picture hills = render();
        add(c.type, {0.0f, 0.0f, 0.0f}, c.subType);
        const Picture both = render();

        const float scale = c.zoom * FOCAL / CAM_Z;
        int checked = 0, changed = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = WIDTH / 2; x < WIDTH; ++x) {
                const float dx = (x + 0.5f - WIDTH * 0.5f) / scale, dy = (y + 0.5f - HEIGHT * 0.5f) / scale;
                const float margin = 2.0f / scale; // two pixels
                if (std::max(dx, std::abs(dy)) > c.boxHalf - margin || std::hypot(dx, dy) < c.reach + margin)
                    continue;
                ++checked;
                const Rgb a = hills.at(x, y), b = both.at(x, y);
                changed += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 8;
            }
        EXPECT_GT(checked, 20) << c.name;
        EXPECT_EQ(changed, 0) << c.name << ": " << changed << " of " << checked << " pixels changed";
    }
}

// Twelve helpers one behind the other on the centre ray: the walk keeps
// eight, drops the rest without a GL error, and the pixel still shows a
// helper (green metal).
TEST_F(ScenePicture, MoreThanEightEntriesOnARayAreDropped)
{
    for (int k = 0; k < 12; ++k)
        add(ObjectType::HELPER, glm::vec3(0.0f, 0.0f, -2.0f * k));
    const Picture picture = render();
    const Rgb centre = picture.at(WIDTH / 2, HEIGHT / 2);
    EXPECT_GT(centre.g, centre.r + 10) << centre;
    EXPECT_GT(centre.g, centre.b + 10) << centre;
}

// The camera ray of pixel (x, y) with the focal length `zoom` times the game's.
glm::vec3 pixelRay(int x, int y, float zoom)
{
    return glm::normalize(glm::vec3(x + 0.5f - WIDTH * 0.5f, y + 0.5f - HEIGHT * 0.5f, -zoom * FOCAL));
}

// Where a ray from `origin` first meets a sphere; negative when it misses.
float raySphere(const glm::vec3& origin, const glm::vec3& dir, const glm::vec3& centre, float radius)
{
    const glm::vec3 oc = origin - centre;
    const float b = glm::dot(oc, dir), c = glm::dot(oc, oc) - radius * radius;
    const float disc = b * b - c;
    if (disc < 0.0f)
        return -1.0f;
    const float t = -b - std::sqrt(disc);
    return t > 0.0f ? t : -1.0f;
}

// The finished snowman close up, at the win and beyond: every point of its
// two lower balls that faces the light, and that no other ball shades, gets
// more than the ambient term.  A hit a hair inside the bumpy surface must not
// shade itself.
TEST_F(ScenePicture, FinishedSnowmanFacingTheLightIsLit)
{
    const float ZOOM = 4.0f;
    zoom(ZOOM);
    const glm::vec3 place(0.0f, 5.4f, 0.0f);
    const glm::vec3 centres[3] = {place + glm::vec3(0.0f, -7.4f, -7.0f), place + glm::vec3(0.0f, -4.65f, -7.0f),
                                  place + glm::vec3(0.0f, -2.5f, -7.0f)};
    const float radii[3] = {2.0f, 1.5f, 1.1f};
    const glm::vec3 camera(0.0f, 0.0f, CAM_Z), light(20.0f, 20.0f, 15.0f);

    for (float progress : {WIN_PROGRESS, 0.999f}) {
        clear();
        add(ObjectType::SNOWMAN, place, progress);
        const Picture picture = render();
        // Snow's albedo, pulsing at frame 1 (time 1/60) as the finished
        // snowman does; the ambient term is a fifth of it.
        const float typeFrac = (4.0f + progress) - 4.0f;
        const float pulse = 1.0f + (std::sin(2.0f / 60.0f) + 1.0f) * 0.5f * (typeFrac - 0.95f) * 20.0f;
        const Rgb ambient{int(0.2f * 0.95f * pulse * 255 + 0.5f), int(0.2f * 0.8f * pulse * 255 + 0.5f),
                          int(0.2f * 1.0f * pulse * 255 + 0.5f)};
        int checked = 0, ambientOnly = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const glm::vec3 dir = pixelRay(x, y, ZOOM);
                int ball = -1;
                float nearest = 1e9f;
                for (int k = 0; k < 3; ++k) {
                    const float t = raySphere(camera, dir, centres[k], radii[k]);
                    if (t > 0.0f && t < nearest) {
                        nearest = t;
                        ball = k;
                    }
                }
                if (ball < 0 || ball == 2)
                    continue; // the sky, or the head with its face
                const glm::vec3 hit = camera + dir * nearest;
                const glm::vec3 n = glm::normalize(hit - centres[ball]);
                const glm::vec3 toLight = glm::normalize(light - hit);
                bool clear = glm::dot(n, toLight) > 0.3f && glm::dot(n, -dir) > 0.3f;
                for (int k = 0; k < 3 && clear; ++k)
                    if (k != ball)
                        clear = raySphere(hit, toLight, centres[k], radii[k] + 0.3f) < 0.0f &&
                                glm::length(hit - centres[k]) > radii[k] + 0.4f; // not where balls merge
                if (!clear)
                    continue;
                ++checked;
                const Rgb c = picture.at(x, y);
                ambientOnly += std::abs(c.r - ambient.r) <= 2 && std::abs(c.g - ambient.g) <= 2 &&
                               std::abs(c.b - ambient.b) <= 2;
            }
        EXPECT_GT(checked, 500) << progress;
        EXPECT_EQ(ambientOnly, 0) << "of " << checked << " lit points at " << progress << " show only " << ambient;
    }
}

// A snowball close up, at a few turns: as wide along the diagonals as along
// the axes (its box once cut it to a rounded square).
TEST_F(ScenePicture, SnowballSilhouetteIsRound)
{
    const float ZOOM = 8.0f;
    zoom(ZOOM);
    const Picture sky = renderSky();
    const float pixelsPerUnit = ZOOM * FOCAL / CAM_Z;
    for (float angle : {0.0f, 0.3f, 0.7f}) {
        clear();
        add(ObjectType::SNOWBALL, glm::vec3(0.0f), -1.0f, angle);
        const Picture ball = render();
        // Half-width along a pixel direction: the last ball pixel walking out
        // from the centre.
        auto reach = [&](int dx, int dy) {
            int k = 0;
            while (k < WIDTH / 2 - 1 && !(ball.at(WIDTH / 2 + (k + 1) * dx, HEIGHT / 2 + (k + 1) * dy) ==
                                          sky.at(WIDTH / 2 + (k + 1) * dx, HEIGHT / 2 + (k + 1) * dy)))
                ++k;
            return (k + 0.5f) * std::sqrt(float(dx * dx + dy * dy)) / pixelsPerUnit;
        };
        const float axes = (reach(1, 0) + reach(-1, 0) + reach(0, 1) + reach(0, -1)) / 4.0f;
        const float diagonals = (reach(1, 1) + reach(-1, 1) + reach(1, -1) + reach(-1, -1)) / 4.0f;
        EXPECT_GT(axes, 0.27f) << "angle " << angle;
        EXPECT_NEAR(diagonals / axes, 1.0f, 0.06f) << "angle " << angle << ": axes " << axes << ", diagonals "
                                                   << diagonals;
    }
}

// A fireball close up: its camera rays converge within the 96 steps (its
// flames once made the distance overshoot, so marches ran out).
TEST_F(ScenePicture, FireballMarchesConverge)
{
    zoom(6.0f);
    add(ObjectType::FIREBALL, glm::vec3(0.0f), -1.0f, 0.4f);
    const Picture steps = renderStepCounts();
    int hits = 0, ranOut = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const Rgb c = steps.at(x, y);
            hits += c.g == 255;
            ranOut += c.r >= 96;
        }
    EXPECT_GT(hits, 2000);
    EXPECT_LE(ranOut, 5) << "of " << hits << " fireball pixels";
}

// The objects as the game's camera sees them, through a longer lens, in
// one picture: the finished snowman at the win, a snowball, three
// snowflakes and a fireball, against the night sky.  Kept as
// objects-contact-sheet.png in the build directory (docs/ holds a copy).
TEST_F(ScenePicture, ContactSheetOfTheObjects)
{
    const uint32_t PANEL_W = 320, PANEL_H = 240;
    graphics->resolution = glm::vec2(PANEL_W, PANEL_H);
    graphics->destroyRenderTargets();
    ASSERT_TRUE(graphics->createRenderTargets());

    struct Panel {
        float zoom;
        std::vector<std::pair<ObjectType, glm::vec3>> objects;
        std::vector<float> subTypes;
    };
    const Panel panels[] = {
        {1.9f, {{ObjectType::SNOWMAN, {0.0f, 5.4f, 0.0f}}}, {WIN_PROGRESS}},
        {16.0f, {{ObjectType::SNOWBALL, {0.0f, 0.0f, 0.0f}}}, {0.0f}},
        {9.0f,
         {{ObjectType::SNOWFLAKE, {-0.7f, 0.0f, 0.0f}},
          {ObjectType::SNOWFLAKE, {0.0f, 0.0f, 0.0f}},
          {ObjectType::SNOWFLAKE, {0.7f, 0.0f, 0.0f}}},
         {0.2f, 0.5f, 0.8f}},
        {6.5f, {{ObjectType::FIREBALL, {0.0f, 0.0f, 0.0f}}}, {0.0f}},
    };
    std::vector<uint8_t> sheet(size_t(PANEL_W) * 2 * PANEL_H * 2 * 3);
    std::vector<uint8_t> panelPixels(size_t(PANEL_W) * PANEL_H * 3);
    for (size_t k = 0; k < 4; ++k) {
        clear();
        zoom(panels[k].zoom);
        for (size_t i = 0; i < panels[k].objects.size(); ++i)
            add(panels[k].objects[i].first, panels[k].objects[i].second, panels[k].subTypes[i]);
        scene->updateTransforms(ids, transforms);
        graphics->frameCount = 1;
        renderSceneFilled(*graphics);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, graphics->sceneFramebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, PANEL_W, PANEL_H, GL_RGB, GL_UNSIGNED_BYTE, panelPixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        EXPECT_TRUE(gltest::takeGLErrors().empty());
        // Panels left to right, top to bottom; rows top first for the file.
        const size_t left = (k % 2) * PANEL_W, top = (k / 2) * PANEL_H;
        for (uint32_t y = 0; y < PANEL_H; ++y)
            std::copy_n(&panelPixels[size_t(PANEL_H - 1 - y) * PANEL_W * 3], PANEL_W * 3,
                        &sheet[((top + y) * PANEL_W * 2 + left) * 3]);
    }
    graphics->resolution = glm::vec2(WIDTH, HEIGHT);
    graphics->destroyRenderTargets();
    ASSERT_TRUE(graphics->createRenderTargets());

    const std::string path = std::string(BRIMBLEFROST_BINARY_DIR) + "/objects-contact-sheet.png";
    EXPECT_TRUE(png::writeRgb(path.c_str(), sheet.data(), PANEL_W * 2, PANEL_H * 2)) << path;
}

} // namespace
