// The real game under the test display: the main menu shows the title and
// two red buttons, "Play!" starts the timer, Escape pauses, "Exit" ends the
// game with code 0. Input goes through xdotool, pictures come from xwd.
// Frames are slow on the software renderer, so every step waits for what
// the screen shows rather than for a fixed time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds STEP_TIMEOUT(180);

std::string scratchPath(const char* name)
{
    const char* dir = std::getenv("BRIMBLEFROST_TEST_DIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// Runs a shell command and returns its standard output.
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t bigEndian32(const std::vector<unsigned char>& d, size_t offset)
{
    return (uint32_t(d[offset]) << 24) | (uint32_t(d[offset + 1]) << 16) | (uint32_t(d[offset + 2]) << 8) |
           d[offset + 3];
}

int channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u))
        ++shift;
    const uint32_t value = (pixel & mask) >> shift;
    const uint32_t max = mask >> shift;
    return static_cast<int>(value * 255u / max);
}

// An X window dump of a TrueColor screen with three or four bytes a pixel
// (Xvfb at depth 24 packs three, in lines padded to four bytes a pixel).
bool readXwd(const std::string& path, Image& image)
{
    std::vector<unsigned char> d;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        d.insert(d.end(), buffer, buffer + n);
    std::fclose(file);
    if (d.size() < 100)
        return false;
    const uint32_t headerSize = bigEndian32(d, 0);
    const uint32_t width = bigEndian32(d, 16), height = bigEndian32(d, 20);
    const uint32_t byteOrder = bigEndian32(d, 28);
    const uint32_t bitsPerPixel = bigEndian32(d, 44), bytesPerLine = bigEndian32(d, 48);
    const uint32_t redMask = bigEndian32(d, 56), greenMask = bigEndian32(d, 60), blueMask = bigEndian32(d, 64);
    const uint32_t colours = bigEndian32(d, 76);
    const size_t start = headerSize + size_t(colours) * 12;
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || bytesPerLine < width * bytesPerPixel ||
        d.size() < start + size_t(bytesPerLine) * height)
        return false;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &d[start + size_t(y) * bytesPerLine + size_t(x) * bytesPerPixel];
            uint32_t pixel = 0;
            for (uint32_t k = 0; k < bytesPerPixel; ++k) {
                if (byteOrder == 0)
                    pixel |= uint32_t(p[k]) << (8 * k);
                else
                    pixel = (pixel << 8) | p[k];
            }
            image.pixels[size_t(y) * width + x] = {channel(pixel, redMask), channel(pixel, greenMask),
                                                    channel(pixel, blueMask)};
        }
    }
    return true;
}

struct Rect {
    int x0, y0, x1, y1;
};

double share(const Image& image, Rect r, const std::function<bool(Rgb)>& test)
{
    int hits = 0, total = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x, ++total)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height && test(image.at(x, y)))
                ++hits;
    return total ? double(hits) / total : 0.0;
}

bool isRed(Rgb c) { return c.r > 80 && c.r > 2 * c.g && c.r > 2 * c.b; }
bool isGreen(Rgb c) { return c.g > 80 && c.g > c.r + 30 && c.g > c.b + 30; }
// The menus' text is drawn pure white. Snowflakes, stars and their bloom
// come out tinted (lavender, blue, yellow) even where they are bright, and
// more of them reach the text's lines when the scene is drawn at a low
// render scale, so only near-pure, neutral white counts as text.
bool isTextWhite(Rgb c)
{
    const int low = std::min({c.r, c.g, c.b}), high = std::max({c.r, c.g, c.b});
    return low >= 245 && high - low <= 6;
}

// Layout of the 1024 x 768 window: menu at (362, 234), window padding 8,
// buttons 280 x 90 with 4 pixels between them. Strips along the top of each
// button miss its label.
const Rect PLAY_STRIP{380, 246, 640, 262};
const Rect EXIT_STRIP{380, 340, 640, 356};
const int BUTTON_X = 510, FIRST_BUTTON_Y = 287, SECOND_BUTTON_Y = 381;
// The title's line of text, and the timer's at the top right.
const Rect TITLE_LINE{212, 92, 812, 172};
const Rect TIMER_LINE{832, 10, 1016, 58};

struct Screen {
    bool menuButtons;
    double title;
    double timer;
};

class MenusEndToEnd : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool start()
    {
        char* argv[] = {const_cast<char*>(BRIMBLEFROST_EXE), nullptr};
        if (posix_spawn(&pid_, BRIMBLEFROST_EXE, nullptr, nullptr, argv, environ) != 0)
            return false;
        const auto deadline = Clock::now() + STEP_TIMEOUT;
        while (Clock::now() < deadline) {
            window_ = run("xdotool search --name '^Brimblefrost!$' 2>/dev/null | head -n1");
            while (!window_.empty() && (window_.back() == '\n' || window_.back() == '\r'))
                window_.pop_back();
            if (!window_.empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    static bool screenshot(Image& image)
    {
        const std::string path = scratchPath("screen.xwd");
        run("xwd -root -silent > '" + path + "'");
        return readXwd(path, image);
    }

    // Polls the screen until `done` holds; returns the last picture.
    bool waitForScreen(const std::function<bool(const Image&)>& done, Image& last)
    {
        const auto deadline = Clock::now() + STEP_TIMEOUT;
        while (Clock::now() < deadline) {
            if (!screenshot(last)) {
                ADD_FAILURE() << "no readable screenshot from xwd";
                return false;
            }
            if (done(last))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }

    // Holds the button down until a frame has drawn it pressed (green),
    // so the press and the release land in different frames.
    bool click(int x, int y, Rect strip)
    {
        run("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
        run("xdotool mousedown 1");
        Image image;
        const bool pressed = waitForScreen([&](const Image& i) { return share(i, strip, isGreen) > 0.8; }, image);
        run("xdotool mouseup 1");
        return pressed;
    }

    bool waitForExit(int& status)
    {
        const auto deadline = Clock::now() + STEP_TIMEOUT;
        while (Clock::now() < deadline) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    static Screen read(const Image& image)
    {
        return {share(image, PLAY_STRIP, isRed) > 0.8 && share(image, EXIT_STRIP, isRed) > 0.8,
                share(image, TITLE_LINE, isTextWhite), share(image, TIMER_LINE, isTextWhite)};
    }

    pid_t pid_ = -1;
    std::string window_;
};

TEST_F(MenusEndToEnd, PlayPauseAndExit)
{
    ASSERT_TRUE(start()) << "no game window";

    // Main menu: the title and two red buttons, no timer.
    Image image;
    ASSERT_TRUE(waitForScreen([](const Image& i) { return read(i).menuButtons && read(i).title > 0.05; }, image))
        << "title " << read(image).title;
    const Screen menu = read(image);
    EXPECT_LT(menu.timer, 0.03);

    // "Play!": the buttons and the title go, the timer shows.
    ASSERT_TRUE(click(BUTTON_X, FIRST_BUTTON_Y, PLAY_STRIP)) << "\"Play!\" never showed as pressed";
    ASSERT_TRUE(waitForScreen([](const Image& i) { return read(i).timer > 0.04 && !read(i).menuButtons; }, image))
        << "timer " << read(image).timer;
    EXPECT_LT(read(image).title, menu.title / 3);

    // Escape pauses: the two buttons are back ("Resume" and "Exit"), without
    // the title and without the timer.
    const double playingTimer = read(image).timer;
    run("xdotool key --window " + window_ + " Escape");
    ASSERT_TRUE(waitForScreen(
        [&](const Image& i) { return read(i).menuButtons && read(i).timer < playingTimer / 3; }, image))
        << "timer " << read(image).timer << ", while playing " << playingTimer;
    EXPECT_LT(read(image).title, menu.title / 3);

    // "Exit" ends the game normally.
    ASSERT_TRUE(click(BUTTON_X, SECOND_BUTTON_Y, EXIT_STRIP)) << "\"Exit\" never showed as pressed";
    int status = 0;
    ASSERT_TRUE(waitForExit(status)) << "the game did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
