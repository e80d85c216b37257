/*
 * Keeps a text's reveal bookkeeping and line metrics between calls to DrawText, and limits font
 * sizes. An owner calls BeginTextReveal on a restart, then AdvanceTextReveal once a frame, which
 * grows ShownCount. IsTextFullyShown and IsRevealAtEnd compare ShownCount plus UncountedBytes with
 * the text's length. MeasureText runs a layout pass of DrawText, during which StoreLineMetrics
 * fills the per-line vectors, and then reads those vectors. ClampFontSize depends only on the
 * game's window scale, data version and system platform.
 */
#include "presentation/text/text_renderer.h"

#include <algorithm>
#include <cmath>

#include "core/game_state.h"
#include "core/text/control_token.h"

namespace {

// Upper limit for ShownCount; AdvanceTextReveal stops there, so a text that waits a long time
// cannot grow the count without end.
constexpr double kMaxShownCount = 50'000'000.0;

template <typename T>
void GrowTo(std::vector<T>& values, size_t size) {
    if (values.size() < size) values.resize(size, T{});
}

}  // namespace

// RubyFontSize is read from the game state here and again by each BeginTextReveal.
TextRenderer::TextRenderer() : RubyFontSize(Game().state.RubyFontSize) {}

void TextRenderer::MeasureText(int32_t* width, int32_t* height) {
    // A layout pass with no rotation and unit scale; it rebuilds LineWidths, LineTops and
    // LineHeights before they are read below.
    DrawText(*this, false, 0.0, 1.0, 1.0);
    int32_t w = 0, h = 0;
    for (int32_t value : LineWidths) w = std::max(w, value);
    // The height is the lowest line bottom (top plus height). Only indices present in both vectors
    // count, so a text with no lines measures 0 by 0.
    for (size_t i = 0; i < LineTops.size() && i < LineHeights.size(); ++i)
        h = std::max(h, LineTops[i] + LineHeights[i]);
    if (width) *width = w;
    if (height) *height = h;
}

uint32_t TextRenderer::GetTextColor(int32_t index) const {
    if (index < 0 || size_t(index) >= ColorTable.size()) return 0;
    return ColorTable[size_t(index)];
}

void TextRenderer::BeginTextReveal() {
    PreparedText = SourceText;
    LineWidths.clear();
    LineTops.clear();
    LineHeights.clear();
    MaxLineWidth = 0;
    MaxRawLineWidth = 0;
    // An instant reveal starts far past any text length, while a normal start reveals nothing.
    // PrevShownCount is left as it is in the instant case.
    if (InstantReveal) {
        ShownCount = 1'000'000.0;
    } else {
        PrevShownCount = 0.0;
        ShownCount = 0.0;
    }
    WorkingText = SourceText;
    WaitPos = WaitTicks = KeyWaitPos = UncountedBytes = 0;
    KeyWaiting = false;
    AutoClose = false;
    RevealWalkedToEnd = false;
    FailedImages.clear();
    // The first frame must not reveal past the first speed code, which then takes effect.
    const size_t speed = WorkingText.find(control_token::TokenHead(control_token::kSpeed));
    // Caps the speed so that the first step reveals speed + 1 bytes, up to and including the speed
    // token's first byte. Example: token at byte 9 and 2 ticks per frame give a cap of 10 * 30 / 2
    // = 150, and a step of 2 * 150 / 30 = 10 bytes. The speed never drops below 1.
    if (speed != std::string::npos) {
        const double ticks = std::max(1, Game().globals.TicksPerFrame);
        RevealSpeed = std::max(1.0, std::min(RevealSpeed, double(speed + 1) * 30.0 / ticks));
    }
    RubyFontSize = Game().state.RubyFontSize;
}

void TextRenderer::AdvanceTextReveal() {
    PrevShownCount = ShownCount;
    const int32_t ticks = Game().globals.TicksPerFrame;
    // The count does not grow while a key wait or a timed wait is active.
    if (!KeyWaiting && WaitTicks <= 0)
        ShownCount = std::min(kMaxShownCount, ShownCount + ticks * RevealSpeed / 30.0);
    // A timed wait counts down by the ticks of one frame and can go below 0. Example: 5 ticks left
    // at 2 ticks per frame go 5, 3, 1, -1.
    if (WaitTicks >= 1) WaitTicks -= ticks;
}

bool TextRenderer::IsTextFullyShown() const {
    return std::trunc(ShownCount) + UncountedBytes >= double(WorkingText.size());
}

bool TextRenderer::IsRevealAtEnd() const {
    const double ticks = Game().globals.TicksPerFrame;
    // The same test as IsTextFullyShown, with one step's growth taken off and 1 added back. It
    // therefore tells whether the text was already whole before the latest AdvanceTextReveal.
    return std::trunc(ShownCount) + UncountedBytes - ticks * RevealSpeed / 30.0 + 1.0 >=
           double(WorkingText.size());
}

void TextRenderer::StoreLineMetrics(int32_t line_height) {
    const size_t line = size_t(std::max(0, LineIndex));
    GrowTo(LineWidths, line + 1);
    GrowTo(LineTops, line + 1);
    GrowTo(LineHeights, line + 1);
    GrowTo(LineRawWidths, line + 1);
    const int32_t scale = std::max(1, FontScale2);
    // Converts the pen from screen pixels to game pixels. Example: PenX 300 with FontScale2 4
    // gives 150. A line's width only grows, and its raw width is updated along with it.
    const int32_t w = PenX * 2 / scale;
    if (LineWidths[line] < w) {
        LineWidths[line] = w;
        LineRawWidths[line] = PenX;
        MaxLineWidth = std::max(MaxLineWidth, w);
        MaxRawLineWidth = std::max(MaxRawLineWidth, PenX);
    }
    // Tops and heights are overwritten on every call, so the last call made on a line decides
    // them.
    LineTops[line] = PenY * 2 / scale;
    LineHeights[line] = line_height;
}

void TextRenderer::SetTextErrorOrigin() {
    const RunControl& run = Game().run;
    ErrorMapEventId = run.RunningMapEventId;
    ErrorCommonEventId = run.RunningCommonEventId;
    ErrorLine = run.RunningLine;
}

int32_t ClampFontSize(int32_t size) {
    const GameState& game = Game();
    const int32_t scale = std::max(1, game.globals.WindowScale);
    const int32_t version = game.globals.DataVersion;
    // The size replacements below apply only when SystemPlatformId is below 2.
    const bool older_system = game.control.SystemPlatformId < 2;
    auto replace = [&](std::initializer_list<std::pair<int32_t, int32_t>> table) {
        if (!older_system) return;
        for (auto [from, to] : table)
            if (size == from) {
                size = to;
                return;
            }
    };
    // Below a window scale of 2, data older than 220 is clamped to 7..128 and newer data only to
    // at least 4. Example: 22 on an older system becomes 21.
    if (scale < 2) {
        if (version < 220)
            size = std::max(std::min(size, 128), 7);
        else
            size = std::max(size, 4);
        replace({{8, 7}, {10, 9}, {11, 9}, {13, 12}, {18, 17}, {22, 21}, {26, 25}});
        return std::min(size, 128);
    }
    // At scale 2 or more the cap is 128 / scale, after a cap of 80 for data older than 220.
    // Example: scale 2 caps 100 at 64.
    if (version < 220) size = std::min(size, 80);
    size = std::max(size, 2);
    replace({{4, 3}, {5, 6}, {9, 8}, {11, 10}, {13, 12}});
    return std::min(size, 128 / scale);
}
