// Small hand-made scenes through the real scene pass, read back from the
// scene colour target: the sky, the snowman's growth, the shadow ray and the
// cap on entries per ray.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "GlTestContext.h"
#include "Graphics.h"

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

// The pixel a world point lands on.
void project(const glm::vec3& p, int& x, int& y)
{
    const float scale = FOCAL / (CAM_Z - p.z);
    x = static_cast<int>(std::floor(WIDTH * 0.5f + p.x * scale));
    y = static_cast<int>(std::floor(HEIGHT * 0.5f + p.y * scale));
}

glm::mat4 translation(const glm::vec3& t) { return glm::translate(glm::mat4(1.0f), t); }

class ScenePicture : public ::testing::Test {
protected:
    static Graphics* graphics;

    static void SetUpTestSuite()
    {
        if (!gltest::display())
            return;
        graphics = new Graphics(WIDTH, HEIGHT);
        if (!graphics->init()) {
            delete graphics;
            graphics = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete graphics;
        graphics = nullptr;
    }

    void SetUp() override
    {
        if (!gltest::display()) {
            GTEST_SKIP() << "no OpenGL 4.6 context";
        }
        ASSERT_NE(graphics, nullptr) << "renderer did not start";
        clear();
    }

    void clear()
    {
        graphics->removeObjects(ids);
        ids.clear();
        transforms.clear();
    }

    ObjectId add(ObjectType type, const glm::vec3& position, float subType = -1.0f)
    {
        const ObjectId id = nextId++;
        EXPECT_TRUE(graphics->addObject(id, type, translation(position)));
        if (subType >= 0.0f)
            graphics->setSubType(id, subType);
        ids.push_back(id);
        transforms.push_back(translation(position));
        return id;
    }

    // The scene pass alone at frame 1, with its colour target read back.
    Picture render()
    {
        graphics->updateTransforms(ids, transforms);
        graphics->frameCount = 1;
        graphics->renderScene();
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

    // The renderer outlives each test, so its objects are tracked alongside.
    static std::vector<ObjectId> ids;
    static std::vector<glm::mat4> transforms;
    static ObjectId nextId;
};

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
    clear();
    add(ObjectType::SNOWMAN, place, 0.999f);
    const Picture finished = render();

    const Rgb snowEye = noFace.at(eyeX, eyeY), eye = finished.at(eyeX, eyeY);
    EXPECT_GT(std::min({snowEye.r, snowEye.g, snowEye.b}), 40) << "no eyes at 0.98: " << snowEye;
    EXPECT_LT(eye.sum() * 2, snowEye.sum()) << "dark eye above 0.99: " << eye;
    const Rgb snowNose = noFace.at(noseX, noseY), nose = finished.at(noseX, noseY);
    EXPECT_GE(snowNose.b, snowNose.g) << "no carrot at 0.98: " << snowNose;
    EXPECT_GT(nose.r, nose.g) << "carrot above 0.99: " << nose;
    EXPECT_GT(nose.g, nose.b) << "carrot above 0.99: " << nose;
    EXPECT_GT(nose.r, nose.b + 40) << "carrot above 0.99: " << nose;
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

} // namespace
