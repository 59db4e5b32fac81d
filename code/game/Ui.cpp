// Placeholder until the menus land: Dear ImGui runs with its default font.
#include "Ui.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_primitives.h>
#include <backends/imgui_impl_allegro5.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "Game.h"

void initUi(ALLEGRO_DISPLAY* display, Game& game)
{
    game.imguiContext = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->AddFontDefault();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    al_init_primitives_addon(); // the Allegro backend's Init needs it
    ImGui_ImplAllegro5_Init(display);
    ImGui_ImplOpenGL3_Init();
    // drawUi updates these after NewFrame; the first NewFrame needs them already.
    io.DisplaySize = ImVec2(static_cast<float>(al_get_display_width(display)),
                            static_cast<float>(al_get_display_height(display)));
    io.DeltaTime = 1.0f / 60.0f;
}

void shutdownUi(Game& game)
{
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(game.imguiContext);
    game.imguiContext = nullptr;
}

TimerValue timerValue(uint32_t frameCounter)
{
    const uint32_t t = frameCounter * 1000u / 60u;
    const uint32_t minutes = t / 60000u;
    return {minutes, t / 1000u - minutes * 60u, t - (t / 1000u) * 1000u};
}

void drawUi(ALLEGRO_DISPLAY* display, Game&)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(al_get_display_width(display)),
                            static_cast<float>(al_get_display_height(display)));
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::Render();
}
