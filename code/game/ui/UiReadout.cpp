// The F3 readout: frames and playing steps per second and the render scale,
// in small type in the top-left corner, over every screen.
#include <cstdio>

#include <imgui.h>

#include "Game.h"
#include "Ui.h"

namespace {

constexpr ImGuiWindowFlags READOUT_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                           ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize |
                                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
// Half the menu font's 50 pixels.
constexpr float READOUT_FONT_SCALE = 0.5f;

} // namespace

std::string frameReadoutText(const FrameReadout& readout)
{
    char text[128];
    int length = std::snprintf(text, sizeof text, "%.1f fps\n%.0f steps/s\nscale %.3g", readout.framesPerSecond,
                               readout.stepsPerSecond, static_cast<double>(readout.renderScale));
    // The size actually drawn, which the driver's limits can make smaller.
    const glm::uvec2 size = readout.renderSize;
    if (size.x > 0 && size.y > 0 && length > 0 && static_cast<size_t>(length) < sizeof text)
        std::snprintf(text + length, sizeof text - static_cast<size_t>(length), " (%u x %u)", size.x, size.y);
    return text;
}

void drawFrameReadout(const Game& game, const FrameReadout& readout)
{
    const std::string text = frameReadoutText(readout);
    ImGui::PushFont(game.menuFont);
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.45f);
    ImGui::Begin("Frame Rate", nullptr, READOUT_FLAGS);
    ImGui::SetWindowFontScale(READOUT_FONT_SCALE);
    ImGui::TextUnformatted(text.c_str());
    ImGui::End();
    ImGui::PopFont();
}
