// The title, the three menus and the timer: transparent, undecorated windows
// placed in pixels from the display's size every frame, so they follow resizes.
#include <cassert>

#include <imgui.h>

#include "Game.h"
#include "StepLength.h"
#include "Gameplay.h"
#include "Ui.h"

namespace {

// Title, win time and timer: text only, the mouse passes through.
constexpr ImGuiWindowFlags TEXT_WINDOW_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                               ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs;
// Menus: only the mouse operates them.
constexpr ImGuiWindowFlags MENU_WINDOW_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                               ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav;
static_assert(TEXT_WINDOW_FLAGS == 0xC02AF, "text windows take no input and draw no frame");
static_assert(MENU_WINDOW_FLAGS == 0xC00AF, "menu windows draw no frame and ignore keyboard navigation");

const ImVec2 MENU_SIZE(300.0f, 200.0f);
const ImVec2 BUTTON_SIZE(280.0f, 90.0f);

void beginFixedWindow(const char* name, ImVec2 pos, ImVec2 size, ImGuiWindowFlags flags)
{
    ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::Begin(name, nullptr, flags);
}

void centredText(float windowWidth, float textWidth)
{
    ImGui::SetCursorPosX((windowWidth - textWidth) / 2.0f);
}

// A centred menu of two big red buttons, one above the other: the first
// runs `onFirst`, the second is always "Exit". Both buttons are submitted
// every frame, whichever was pressed.
void drawMenu(Game& game, const char* name, const char* firstLabel, void (*onFirst)(Game&), float width,
              float height)
{
    beginFixedWindow(name, ImVec2(width / 2.0f - 150.0f, height / 2.0f - 150.0f), MENU_SIZE, MENU_WINDOW_FLAGS);
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.8f, 0.1f, 0.1f, 0.5f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1.0f, 0.1f, 0.1f, 0.7f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.1f, 0.6f, 0.1f, 0.7f));
    if (ImGui::Button(firstLabel, BUTTON_SIZE))
        onFirst(game);
    if (ImGui::Button("Exit", BUTTON_SIZE))
        game.state = GameState::QUIT;
    ImGui::PopStyleColor(3);
    ImGui::End();
}

void play(Game& game) { game.state = GameState::PLAYING; }

void drawMainMenu(Game& game, float width, float height)
{
    const char* title = "Brimblefrost!";
    ImGui::PushFont(game.titleFont);
    const float titleWidth = ImGui::CalcTextSize(title).x;
    beginFixedWindow("Title", ImVec2(width / 2.0f - 500.0f, height / 2.0f - 300.0f), ImVec2(1000.0f, 200.0f),
                     TEXT_WINDOW_FLAGS);
    centredText(1000.0f, titleWidth);
    ImGui::Text("%s", title);
    ImGui::End();
    ImGui::PopFont();

    ImGui::PushFont(game.menuFont);
    drawMenu(game, "Main Menu", "Play!", play, width, height);
    ImGui::PopFont();
}

void drawTimer(Game& game, const TimerValue& time, float width)
{
    ImGui::PushFont(game.menuFont);
    beginFixedWindow("Timer", ImVec2(width - 200.0f, 0.0f), ImVec2(200.0f, 200.0f), TEXT_WINDOW_FLAGS);
    ImGui::Text("%02u:%02u.%03u", time.minutes, time.seconds, time.milliseconds);
    ImGui::End();
    ImGui::PopFont();
}

void drawPauseMenu(Game& game, float width, float height)
{
    ImGui::PushFont(game.menuFont);
    drawMenu(game, "Pause Menu", "Resume", play, width, height);
    ImGui::PopFont();
}

void drawWinMenu(Game& game, const TimerValue& time, float width, float height)
{
    const char* line = "You built the snowman in only";
    ImGui::PushFont(game.menuFont);
    const float lineWidth = ImGui::CalcTextSize(line).x;
    // Centred by a sample time so the line does not shift with the digits.
    const float timeWidth = ImGui::CalcTextSize("00:00.000!").x;
    beginFixedWindow("Win Time", ImVec2(width / 2.0f - 350.0f, height / 2.0f - 300.0f), ImVec2(700.0f, 200.0f),
                     TEXT_WINDOW_FLAGS);
    centredText(700.0f, lineWidth);
    ImGui::Text("%s", line);
    centredText(700.0f, timeWidth);
    ImGui::Text("%02u:%02u.%03u!", time.minutes, time.seconds, time.milliseconds);
    ImGui::End();

    drawMenu(game, "Win Menu", "Play Again?", startNewGame, width, height);
    ImGui::PopFont();
}

} // namespace

TimerValue timerValue(uint32_t frameCounter)
{
    const uint32_t total = frameCounter * 1000u / STEP_RATE;
    const uint32_t minutes = total / 60000u;
    return {minutes, total / 1000u - minutes * 60u, total - (total / 1000u) * 1000u};
}

void drawUiWindows(Game& game, float width, float height, const FrameReadout& readout)
{
    const TimerValue time = timerValue(game.frameCounter);
    assert(time.seconds < 60 && time.milliseconds < 1000);
    switch (game.state) {
    case GameState::MAIN_MENU: drawMainMenu(game, width, height); break;
    case GameState::PLAYING: drawTimer(game, time, width); break;
    case GameState::PAUSED: drawPauseMenu(game, width, height); break;
    case GameState::WON: drawWinMenu(game, time, width, height); break;
    case GameState::QUIT: break;
    }
    if (game.showReadout)
        drawFrameReadout(game, readout);
}
