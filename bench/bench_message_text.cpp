// The text renderer drawing a full message window's text every frame (three lines with colour,
// size and edge codes and an icon), and the kit drawing one string.

#include <benchmark/benchmark.h>

#include "core/game_state.h"
#include "core/text/control_token.h"
#include "data/database/database.h"
#include "data/settings/game_settings.h"
#include "kit/gfx/graphics.h"
#include "kit/text/fonts.h"
#include "presentation/fonts/font_cache.h"
#include "presentation/text/text_renderer.h"

namespace {

// Builds one control token: the lead byte, 0x06, the code byte, the value in the three-byte form
// of AppendThreeByte, and a closing lead byte.
std::string Token(int code, int32_t value) {
    std::string token{control_token::kLead, '\x06', static_cast<char>(code)};
    control_token::AppendThreeByte(token, value);
    token += control_token::kLead;
    return token;
}

// Resets graphics, game state and settings so each benchmark starts from the same state;
// ChooseDefaultFonts comes last, after the face name, data version and text size are set.
void SetUpGame() {
    kit::ResetGfx(640, 480);
    Game().ResetAll();
    ResetGameSettings(GameSettings(), 300);
    GameSettings().Texts[kFontFaceSlot0] = "MS Gothic";
    Game().globals.DataVersion = 250;
    Game().state.TextSize = 22;
    ChooseDefaultFonts();
}

void BM_DrawMessageText(benchmark::State& state) {
    SetUpGame();
    TextRenderer renderer;
    renderer.InstantReveal = true;
    renderer.OriginX = 40;
    renderer.OriginY = 340;
    // Three lines split by '\n', with a token and raw control bytes inline.
    renderer.SourceText = "村長" + Token(2, 0) + "「ようこそ、旅の方。この村は山の向こうにある\n" +
                          "古い遺跡のおかげで栄えてきました。\x01\x02\x05" +
                          "Keep going north\x01\x02\x06 to reach the ruins.\n" +
                          "気をつけてくださいね。」";
    // One untimed draw before the loop, with the second argument false, keeps the work of a first
    // draw out of the timed iterations.
    DrawText(renderer, false);
    for (auto _ : state) {
        DrawText(renderer, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawMessageText)->Unit(benchmark::kMicrosecond);

void BM_KitDrawString(benchmark::State& state) {
    kit::ResetGfx(640, 480);
    // The font is made once, outside the loop, so only DrawString is timed.
    const int font = kit::Fonts().CreateFont({"MS Gothic", 22, 5, kit::kFontAntiAliased, 0});
    for (auto _ : state) {
        kit::Fonts().DrawString(10, 10, "ようこそ", 0xFFFFFF, font, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KitDrawString)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
