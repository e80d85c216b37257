// The look of the error screen: a dark green band across the middle of the screen, nearly
// opaque, with the three lines in white.

#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/text/debug_font.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"

namespace {

// Draws a line at y; a line drawn at least as wide as the screen is split at half its bytes
// into two rows 10 pixels apart.
void DrawSplittable(const std::string& line, int y) {
    if (DebugTextWidth(line) >= Game().globals.ScreenWidth) {
        const size_t half = ErrorLineSplitPoint(line);
        DrawDebugText(10, y, line.substr(0, half));
        DrawDebugText(10, y + 10, line.substr(half));
    } else {
        DrawDebugText(10, y, line);
    }
}

}  // namespace

void DrawErrorBoxOverKit(const std::string& line1, const std::string& line2,
                         const std::string& line3) {
    const RuntimeGlobals& globals = Game().globals;
    SetDebugFont();
    kit::Graphics& gfx = kit::Gfx();
    {
        const kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlend);
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 240);
        const int scale = globals.WindowScale > 0 ? globals.WindowScale : 1;
        gfx.DrawBox(0, 192, globals.ScreenWidth / scale * scale, 288, kit::MakeColour(0, 50, 0),
                    true);
    }
    DrawSplittable(line1, 200);
    DrawSplittable(line2, 234);
    DrawDebugText(10, 260, line3);
}
