// The menus and the timer without a window: a Dear ImGui context with the
// game's fonts, frames driven by hand, windows looked up by name.
#include <cfloat>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "Game.h"
#include "Scene.h"
#include "Ui.h"

namespace {

TEST(TimerValue, CountsSixtyFramesASecond)
{
    struct Case {
        uint32_t frameCounter;
        TimerValue expected;
    };
    const Case cases[] = {
        {1, {0, 0, 16}},
        {60, {0, 1, 0}},
        {3599, {0, 59, 983}},
        {3600, {1, 0, 0}},
        {6000, {1, 40, 0}},
        {360000, {100, 0, 0}}, // three-digit minutes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameCounter);
        const TimerValue t = timerValue(c.frameCounter);
        EXPECT_EQ(t.minutes, c.expected.minutes);
        EXPECT_EQ(t.seconds, c.expected.seconds);
        EXPECT_EQ(t.milliseconds, c.expected.milliseconds);
    }
}

class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        createUiContext(game);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    }

    void TearDown() override
    {
        ImGui::DestroyContext(game.imguiContext);
        delete systems.scene;
    }

    // One frame as the loop runs it; the state after it is what the loop sees.
    void frame(float width, float height, ImVec2 mouse = ImVec2(-FLT_MAX, -FLT_MAX), bool down = false)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        drawUiWindows(game, width, height);
        ImGui::Render();
    }

    // The game's windows submitted in the last frame, by name.
    std::vector<std::string> shownWindows() const
    {
        std::vector<std::string> names;
        for (ImGuiWindow* window : GImGui->Windows)
            if (window->Active && !window->IsFallbackWindow)
                names.push_back(window->Name);
        return names;
    }

    // Press and release over a menu button: the press shows on the release frame.
    void click(ImVec2 point)
    {
        frame(1024.0f, 768.0f, point, true);
        frame(1024.0f, 768.0f, point, false);
    }

    static ImVec2 buttonCentre(int index)
    {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float x = 1024.0f / 2.0f - 150.0f + style.WindowPadding.x + 140.0f;
        const float y = 768.0f / 2.0f - 150.0f + style.WindowPadding.y + 45.0f + index * (90.0f + style.ItemSpacing.y);
        return ImVec2(x, y);
    }

    Game game;
    Systems systems;
};

TEST_F(Menus, SetUpLoadsTwoFontsAndWritesNoFiles)
{
    const ImGuiIO& io = ImGui::GetIO();
    ASSERT_EQ(io.Fonts->Fonts.Size, 2);
    EXPECT_EQ(io.Fonts->Fonts[0], game.titleFont); // also ImGui's default font
    EXPECT_EQ(io.Fonts->Fonts[1], game.menuFont);
    EXPECT_EQ(game.titleFont->FontSize, 80.0f);
    EXPECT_EQ(game.menuFont->FontSize, 50.0f);
    EXPECT_EQ(io.IniFilename, nullptr);
    EXPECT_EQ(io.LogFilename, nullptr);
    // Every printable Latin-1 character has a glyph of its own in both faces.
    for (ImFont* font : {game.titleFont, game.menuFont}) {
        for (ImWchar c = 0x20; c <= 0xFF; ++c) {
            if (c >= 0x7F && c <= 0xA0)
                continue; // controls and the no-break space
            EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << "U+" << std::hex << c;
        }
    }
}

// Each text fits its window (or button) at the loaded sizes, so no face
// change can clip the timer or the win line unnoticed.
TEST_F(Menus, TextsFitTheirWindows)
{
    const float padding = 2.0f * ImGui::GetStyle().WindowPadding.x;
    struct Case {
        ImFont* Game::*font;
        const char* text;
        float room;
    };
    const Case cases[] = {
        {&Game::titleFont, "Brimblefrost!", 1000.0f - padding},
        {&Game::menuFont, "00:00.000", 200.0f - padding},
        {&Game::menuFont, "You built the snowman in only", 700.0f - padding},
        {&Game::menuFont, "00:00.000!", 700.0f - padding},
        {&Game::menuFont, "Play Again?", 280.0f - 2.0f * ImGui::GetStyle().FramePadding.x},
        {&Game::menuFont, "Resume", 280.0f - 2.0f * ImGui::GetStyle().FramePadding.x},
    };
    for (const Case& c : cases) {
        ImFont* font = game.*c.font;
        EXPECT_LE(font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, c.text).x, c.room) << c.text;
    }
}

TEST_F(Menus, WindowsFollowTheDisplaySize)
{
    struct Case {
        GameState state;
        float width, height;
        const char* window;
        ImVec2 pos, size;
        ImGuiWindowFlags flags;
    };
    const ImGuiWindowFlags text = 0xC02AF, menu = 0xC00AF;
    // In this order on one context: each size change applies in its own frame.
    const Case cases[] = {
        {GameState::MAIN_MENU, 1024, 768, "Title", {12, 84}, {1000, 200}, text},
        {GameState::MAIN_MENU, 1024, 768, "Main Menu", {362, 234}, {300, 200}, menu},
        {GameState::MAIN_MENU, 800, 600, "Title", {-100, 0}, {1000, 200}, text},
        {GameState::MAIN_MENU, 800, 600, "Main Menu", {250, 150}, {300, 200}, menu},
        {GameState::PLAYING, 800, 600, "Timer", {600, 0}, {200, 200}, text},
        {GameState::PLAYING, 1024, 768, "Timer", {824, 0}, {200, 200}, text},
        {GameState::PAUSED, 1024, 768, "Pause Menu", {362, 234}, {300, 200}, menu},
        {GameState::PAUSED, 800, 600, "Pause Menu", {250, 150}, {300, 200}, menu},
        {GameState::WON, 800, 600, "Win Time", {50, 0}, {700, 200}, text},
        {GameState::WON, 800, 600, "Win Menu", {250, 150}, {300, 200}, menu},
        {GameState::WON, 1024, 768, "Win Time", {162, 84}, {700, 200}, text},
        {GameState::WON, 1024, 768, "Win Menu", {362, 234}, {300, 200}, menu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " at " + std::to_string(int(c.width)));
        game.state = c.state;
        frame(c.width, c.height);
        ImGuiWindow* window = ImGui::FindWindowByName(c.window);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->Active);
        EXPECT_EQ(window->Pos.x, c.pos.x);
        EXPECT_EQ(window->Pos.y, c.pos.y);
        EXPECT_EQ(window->Size.x, c.size.x);
        EXPECT_EQ(window->Size.y, c.size.y);
        EXPECT_EQ(window->Flags, c.flags);
    }
}

// What each window drew (text and buttons): the box around its vertices.
// The frame is drawn on a large canvas, so that nothing a small game window
// would cut off is clipped away before it can be seen here.
struct Drawn {
    ImVec2 min{FLT_MAX, FLT_MAX}, max{-FLT_MAX, -FLT_MAX};
};
Drawn drawnBy(const char* name)
{
    Drawn box;
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    if (!window || !window->Active)
        return box;
    for (const ImDrawVert& v : window->DrawList->VtxBuffer) {
        box.min = ImVec2(std::min(box.min.x, v.pos.x), std::min(box.min.y, v.pos.y));
        box.max = ImVec2(std::max(box.max.x, v.pos.x), std::max(box.max.y, v.pos.y));
    }
    return box;
}

// A small window keeps the title and the buttons inside it, in their order
// top to bottom.  At 640 x 480 the title and the win line would start above
// the top edge; at 640 x 360 the menus also move down, below the title.
// At 1 x 1, where nothing fits, each screen starts at the top and left
// edges and the rest follows below.
TEST_F(Menus, ScreensFitSmallWindows)
{
    const struct {
        GameState state;
        std::vector<const char*> windows; // top to bottom
    } screens[] = {
        {GameState::MAIN_MENU, {"Title", "Main Menu"}},
        {GameState::PAUSED, {"Pause Menu"}},
        {GameState::WON, {"Win Time", "Win Menu"}},
        {GameState::PLAYING, {"Timer"}},
    };
    const float buttonsHeight = 2.0f * 90.0f + ImGui::GetStyle().ItemSpacing.y;
    for (const ImVec2 size : {ImVec2(640, 480), ImVec2(640, 360), ImVec2(1, 1)}) {
        const bool fits = size.x > 1.0f;
        for (const auto& screen : screens) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(screen.state) << " at " << size.x << " x " << size.y);
            game.state = screen.state;
            ImGuiIO& io = ImGui::GetIO();
            io.DisplaySize = ImVec2(4096, 4096);
            io.DeltaTime = 1.0f / 60.0f;
            ImGui::NewFrame();
            drawUiWindows(game, size.x, size.y);
            ImGui::Render();
            float above = 0.0f;
            for (const char* name : screen.windows) {
                SCOPED_TRACE(name);
                const Drawn box = drawnBy(name);
                ASSERT_LE(box.min.y, box.max.y) << "nothing drawn";
                if (std::strstr(name, "Menu")) {
                    EXPECT_GE(box.max.y - box.min.y, buttonsHeight) << "both buttons";
                }
                EXPECT_GE(box.min.x, 0.0f);
                EXPECT_GE(box.min.y, above) << "below the window above it";
                above = box.max.y;
                if (fits) {
                    EXPECT_LE(box.max.x, size.x);
                    EXPECT_LE(box.max.y, size.y);
                } else if (name == screen.windows.front()) {
                    // Its first line starts at the top edge.
                    EXPECT_EQ(ImGui::FindWindowByName(name)->DC.CursorStartPos.y, 0.0f);
                }
            }
        }
    }
}

TEST_F(Menus, EachStateShowsItsOwnWindows)
{
    struct Case {
        GameState state;
        std::vector<std::string> windows;
    };
    const Case cases[] = {
        {GameState::MAIN_MENU, {"Title", "Main Menu"}},
        {GameState::PLAYING, {"Timer"}},
        {GameState::PAUSED, {"Pause Menu"}},
        {GameState::WON, {"Win Time", "Win Menu"}},
        {GameState::QUIT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        game.state = c.state;
        frame(1024, 768);
        std::vector<std::string> shown = shownWindows();
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> expected = c.windows;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
    }
}

// The loop tests the state right after drawUi, so a press decides that
// very frame: "Play!" makes it a playing frame.
TEST_F(Menus, ButtonPressChangesTheStateInThatFrame)
{
    struct Case {
        GameState from;
        int button;
        GameState to;
    };
    const Case cases[] = {
        {GameState::MAIN_MENU, 0, GameState::PLAYING}, // "Play!"
        {GameState::MAIN_MENU, 1, GameState::QUIT},    // "Exit"
        {GameState::PAUSED, 0, GameState::PLAYING},    // "Resume"
        {GameState::PAUSED, 1, GameState::QUIT},       // "Exit"
        {GameState::WON, 1, GameState::QUIT},          // "Exit"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.from)) + " button " + std::to_string(c.button));
        game.state = c.from;
        frame(1024, 768);
        frame(1024, 768, buttonCentre(c.button), true);
        EXPECT_EQ(game.state, c.from) << "a button acts on release";
        frame(1024, 768, buttonCentre(c.button), false);
        EXPECT_EQ(game.state, c.to);
    }
}

TEST_F(Menus, PressingBesideTheButtonsDoesNothing)
{
    frame(1024, 768);
    const ImVec2 between(buttonCentre(0).x, (buttonCentre(0).y + buttonCentre(1).y) / 2.0f);
    for (ImVec2 point : {ImVec2(100, 100), ImVec2(buttonCentre(0).x + 145.0f, buttonCentre(0).y), between}) {
        click(point);
        EXPECT_EQ(game.state, GameState::MAIN_MENU);
    }
}

TEST_F(Menus, PlayAgainStartsANewRound)
{
    systems.scene = new Scene();
    game.systems = &systems;
    game.state = GameState::WON;
    game.frameCounter = 4321;
    game.snow = 99.5f;
    game.snowflakeCount = 2;
    game.snowflakes[0] = 30;
    game.snowflakes[1] = 31;
    game.snowballCount = 1;
    game.snowballs[0] = 40;
    game.playerPos = {3.0f, -2.0f};

    frame(1024, 768);
    click(buttonCentre(0));

    EXPECT_EQ(game.state, GameState::PLAYING);
    EXPECT_EQ(game.frameCounter, 1u);
    EXPECT_EQ(game.snow, 5.0f);
    EXPECT_EQ(game.snowflakeCount, 0u);
    EXPECT_EQ(game.snowballCount, 0u);
    EXPECT_EQ(systems.pendingRemovals, (std::vector<ObjectId>{30, 31, 40}));
    EXPECT_EQ(game.playerPos, glm::vec2(3.0f, -2.0f));
}

} // namespace
