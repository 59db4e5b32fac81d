// The title, the three menus and the timer: transparent, undecorated windows
// placed in pixels from the display's size every frame, so they follow resizes
// (and, in a small window, stay inside it).
#include <algorithm>
#include <cassert>

#include <imgui.h>

#include "Game.h"
#include "StepLength.h"
#include "Gameplay.h"
#include "MenuPlacement.h"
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

// A text window at `pos` showing `lines` lines of the current font, from
// `textLeft` in the window and `textWidth` wide.
PlacedWindow textWindow(ImVec2 pos, float textLeft, float textWidth, int lines)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const float textHeight = lines * ImGui::GetTextLineHeight() + (lines - 1) * style.ItemSpacing.y;
    return {pos, ImVec2(textLeft, style.WindowPadding.y),
            ImVec2(textLeft + textWidth, style.WindowPadding.y + textHeight)};
}

// A menu window, centred: two buttons, one above the other.
PlacedWindow menuWindow(float width, float height)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 start = style.WindowPadding;
    return {ImVec2(width / 2.0f - 150.0f, height / 2.0f - 150.0f), start,
            ImVec2(start.x + BUTTON_SIZE.x, start.y + 2.0f * BUTTON_SIZE.y + style.ItemSpacing.y)};
}

// A menu of two big red buttons, one above the other: the first runs
// `onFirst`, the second is always "Exit". Both buttons are submitted every
// frame, whichever was pressed.
void drawMenu(Game& game, const char* name, const char* firstLabel, void (*onFirst)(Game&), ImVec2 pos)
{
    beginFixedWindow(name, pos, MENU_SIZE, MENU_WINDOW_FLAGS);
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
    PlacedWindow placed[] = {
        textWindow(ImVec2(width / 2.0f - 500.0f, height / 2.0f - 300.0f), (1000.0f - titleWidth) / 2.0f, titleWidth, 1),
        menuWindow(width, height),
    };
    fitWindows(placed, 2, width, height);
    beginFixedWindow("Title", placed[0].pos, ImVec2(1000.0f, 200.0f), TEXT_WINDOW_FLAGS);
    centredText(1000.0f, titleWidth);
    ImGui::Text("%s", title);
    ImGui::End();
    ImGui::PopFont();

    ImGui::PushFont(game.menuFont);
    drawMenu(game, "Main Menu", "Play!", play, placed[1].pos);
    ImGui::PopFont();
}

void drawTimer(Game& game, const TimerValue& time, float width, float height)
{
    ImGui::PushFont(game.menuFont);
    PlacedWindow placed = textWindow(ImVec2(width - 200.0f, 0.0f), ImGui::GetStyle().WindowPadding.x,
                                     ImGui::CalcTextSize("00:00.000").x, 1);
    fitWindows(&placed, 1, width, height);
    beginFixedWindow("Timer", placed.pos, ImVec2(200.0f, 200.0f), TEXT_WINDOW_FLAGS);
    ImGui::Text("%02u:%02u.%03u", time.minutes, time.seconds, time.milliseconds);
    ImGui::End();
    ImGui::PopFont();
}

void drawPauseMenu(Game& game, float width, float height)
{
    ImGui::PushFont(game.menuFont);
    PlacedWindow placed = menuWindow(width, height);
    fitWindows(&placed, 1, width, height);
    drawMenu(game, "Pause Menu", "Resume", play, placed.pos);
    ImGui::PopFont();
}

void drawWinMenu(Game& game, const TimerValue& time, float width, float height)
{
    const char* line = "You built the snowman in only";
    ImGui::PushFont(game.menuFont);
    const float lineWidth = ImGui::CalcTextSize(line).x;
    // Centred by a sample time so the line does not shift with the digits.
    const float timeWidth = ImGui::CalcTextSize("00:00.000!").x;
    const float textWidth = std::max(lineWidth, timeWidth);
    PlacedWindow placed[] = {
        textWindow(ImVec2(width / 2.0f - 350.0f, height / 2.0f - 300.0f), (700.0f - textWidth) / 2.0f, textWidth, 2),
        menuWindow(width, height),
    };
    fitWindows(placed, 2, width, height);
    beginFixedWindow("Win Time", placed[0].pos, ImVec2(700.0f, 200.0f), TEXT_WINDOW_FLAGS);
    centredText(700.0f, lineWidth);
    ImGui::Text("%s", line);
    centredText(700.0f, timeWidth);
    ImGui::Text("%02u:%02u.%03u!", time.minutes, time.seconds, time.milliseconds);
    ImGui::End();

    drawMenu(game, "Win Menu", "Play Again?", startNewGame, placed[1].pos);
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
    case GameState::PLAYING: drawTimer(game, time, width, height); break;
    case GameState::PAUSED: drawPauseMenu(game, width, height); break;
    case GameState::WON: drawWinMenu(game, time, width, height); break;
    case GameState::QUIT: break;
    }
    if (game.showReadout)
        drawFrameReadout(game, readout);
}
