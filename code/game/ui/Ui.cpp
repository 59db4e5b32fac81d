#include "Ui.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_primitives.h>
#include <backends/imgui_impl_allegro5.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "Game.h"
#include "StepLength.h"

namespace {

constexpr float TITLE_FONT_PIXELS = 80.0f;
constexpr float MENU_FONT_PIXELS = 50.0f;

ALLEGRO_SYSTEM_MOUSE_CURSOR systemCursor(ImGuiMouseCursor cursor)
{
    switch (cursor) {
    case ImGuiMouseCursor_TextInput: return ALLEGRO_SYSTEM_MOUSE_CURSOR_EDIT;
    case ImGuiMouseCursor_ResizeAll: return ALLEGRO_SYSTEM_MOUSE_CURSOR_MOVE;
    case ImGuiMouseCursor_ResizeNS: return ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_N;
    case ImGuiMouseCursor_ResizeEW: return ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_E;
    case ImGuiMouseCursor_ResizeNESW: return ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_NE;
    case ImGuiMouseCursor_ResizeNWSE: return ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_NW;
    case ImGuiMouseCursor_NotAllowed: return ALLEGRO_SYSTEM_MOUSE_CURSOR_UNAVAILABLE;
    default: return ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT;
    }
}

void updateMouseCursor(ALLEGRO_DISPLAY* display, const ImGuiIO& io)
{
    if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange)
        return;
    const ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
    if (io.MouseDrawCursor || cursor == ImGuiMouseCursor_None) {
        al_hide_mouse_cursor(display);
    } else {
        al_show_mouse_cursor(display);
        al_set_system_mouse_cursor(display, systemCursor(cursor));
    }
}

void setDisplaySize(ALLEGRO_DISPLAY* display, ImGuiIO& io)
{
    io.DisplaySize = ImVec2(static_cast<float>(al_get_display_width(display)),
                            static_cast<float>(al_get_display_height(display)));
}

// The Allegro backend's per-frame work, done here because its own NewFrame
// reads the clock and builds an Allegro font texture the GL renderer cannot
// draw. The game advances exactly 1/60 s a frame, and so does ImGui.
void updatePlatform(ALLEGRO_DISPLAY* display)
{
    ImGuiIO& io = ImGui::GetIO();
    updateMouseCursor(display, io);
    setDisplaySize(display, io);
    io.DeltaTime = STEP_SECONDS_F;
    ALLEGRO_KEYBOARD_STATE keys;
    al_get_keyboard_state(&keys);
    io.KeyCtrl = al_key_down(&keys, ALLEGRO_KEY_LCTRL) || al_key_down(&keys, ALLEGRO_KEY_RCTRL);
    io.KeyShift = al_key_down(&keys, ALLEGRO_KEY_LSHIFT) || al_key_down(&keys, ALLEGRO_KEY_RSHIFT);
    io.KeyAlt = al_key_down(&keys, ALLEGRO_KEY_ALT) || al_key_down(&keys, ALLEGRO_KEY_ALTGR);
    io.KeySuper = al_key_down(&keys, ALLEGRO_KEY_LWIN) || al_key_down(&keys, ALLEGRO_KEY_RWIN);
}

} // namespace

void createUiContext(Game& game)
{
    game.imguiContext = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The first font added is also ImGui's default; the built-in one is never loaded.
    game.titleFont = io.Fonts->AddFontFromMemoryCompressedBase85TTF(titleFontBase85(), TITLE_FONT_PIXELS);
    game.menuFont = io.Fonts->AddFontFromMemoryCompressedBase85TTF(menuFontBase85(), MENU_FONT_PIXELS);
    // Nothing is ever written to disk.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
}

void initUi(ALLEGRO_DISPLAY* display, Game& game)
{
    createUiContext(game);
    al_init_primitives_addon(); // the Allegro backend's Init builds a vertex declaration
    ImGui_ImplAllegro5_Init(display);
    ImGui_ImplOpenGL3_Init();
    // The first NewFrame comes before the first drawUi and checks these.
    ImGuiIO& io = ImGui::GetIO();
    setDisplaySize(display, io);
    io.DeltaTime = STEP_SECONDS_F;
    // ImGui finds the window under a press among those of the frame before,
    // so the menus are laid out once now: a click that waited in the queue
    // through start-up then lands on "Play!" in the first frame.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    drawUiWindows(game, io.DisplaySize.x, io.DisplaySize.y);
    ImGui::EndFrame();
}

void shutdownUi(Game& game)
{
    ImGui_ImplOpenGL3_Shutdown();
    // Frees the backend's record and its invisible cursor, which would leak otherwise.
    ImGui_ImplAllegro5_Shutdown();
    ImGui::DestroyContext(game.imguiContext);
    game.imguiContext = nullptr;
    game.titleFont = nullptr;
    game.menuFont = nullptr;
}

void drawUi(ALLEGRO_DISPLAY* display, Game& game, const FrameReadout& readout)
{
    updatePlatform(display);
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    drawUiWindows(game, size.x, size.y, readout);
    ImGui::Render();
}
