// The look of the debug window: a white text area with dark text and two scroll bars, the F3
// line and the save button on a light grey panel below it.

#include <algorithm>

#include "core/text/debug_font.h"
#include "kit/backend/backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "kit/gfx/scoped_draw_state.h"
#include "presentation/testplay/debug_window.h"
#include "presentation/testplay/debug_window_layout.h"

namespace layout = debug_window_layout;

namespace {

constexpr const char* kF3Line = " F3:デバッグウィンドウ切換";
constexpr const char* kButtonLabel = "ログ保存";

constexpr kit::Colour kPanel = kit::MakeColour(240, 240, 240);
constexpr kit::Colour kTextBack = kit::MakeColour(255, 255, 255);
constexpr kit::Colour kText = kit::MakeColour(0, 0, 0);
constexpr kit::Colour kFrame = kit::MakeColour(122, 122, 122);
constexpr kit::Colour kTrack = kit::MakeColour(232, 232, 232);
constexpr kit::Colour kThumb = kit::MakeColour(192, 192, 192);
constexpr kit::Colour kArrow = kit::MakeColour(96, 96, 96);
constexpr kit::Colour kButtonFace = kit::MakeColour(225, 225, 225);
constexpr kit::Colour kButtonFrame = kit::MakeColour(173, 173, 173);

// A bar's thumb: where it starts and how long it is along a track of `track` pixels.
struct Thumb {
    int start = 0;
    int length = 0;
};
Thumb ThumbOf(int track, int shown, int total, int position) {
    if (total <= shown || total <= 0) return {0, track};
    const int length = std::max(8, track * shown / total);
    const int range = total - shown;
    return {(track - length) * std::clamp(position, 0, range) / range, length};
}

void DrawArrow(kit::Graphics& gfx, int x, int y, int dx, int dy) {
    // A small filled triangle pointing along (dx, dy) in a 16 x 16 square.
    const int cx = x + layout::kScrollBar / 2, cy = y + layout::kScrollBar / 2;
    if (dy != 0) {
        gfx.DrawTriangle(cx - 4, cy - 2 * dy, cx + 4, cy - 2 * dy, cx, cy + 2 * dy, kArrow, true);
    } else {
        gfx.DrawTriangle(cx - 2 * dx, cy - 4, cx - 2 * dx, cy + 4, cx + 2 * dx, cy, kArrow, true);
    }
}

void DrawScrollBars(kit::Graphics& gfx, const DebugWindowRecord& window) {
    using namespace layout;
    // Vertical: arrows at both ends, the thumb between them.
    gfx.DrawBox(kVBarX, kTextTop, kVBarX + kScrollBar, kTextTop + kTextHeight, kTrack, true);
    DrawArrow(gfx, kVBarX, kTextTop, 0, -1);
    DrawArrow(gfx, kVBarX, kTextTop + kTextHeight - kScrollBar, 0, 1);
    const int v_track = kTextHeight - 2 * kScrollBar;
    const Thumb v =
        ThumbOf(v_track, kVisibleLines, static_cast<int>(window.Lines.size()), window.FirstLine);
    gfx.DrawBox(kVBarX + 2, kTextTop + kScrollBar + v.start, kVBarX + kScrollBar - 2,
                kTextTop + kScrollBar + v.start + v.length, kThumb, true);
    // Horizontal.
    gfx.DrawBox(kTextLeft, kHBarY, kTextLeft + kTextWidth, kHBarY + kScrollBar, kTrack, true);
    DrawArrow(gfx, kTextLeft, kHBarY, -1, 0);
    DrawArrow(gfx, kTextLeft + kTextWidth - kScrollBar, kHBarY, 1, 0);
    const int h_track = kTextWidth - 2 * kScrollBar;
    const Thumb h =
        ThumbOf(h_track, kTextWidth, window.TextWidth + 2 * kTextPadding, window.ScrollX);
    gfx.DrawBox(kTextLeft + kScrollBar + h.start, kHBarY + 2,
                kTextLeft + kScrollBar + h.start + h.length, kHBarY + kScrollBar - 2, kThumb, true);
    // The corner between the two bars.
    gfx.DrawBox(kVBarX, kHBarY, kVBarX + kScrollBar, kHBarY + kScrollBar, kPanel, true);
}

// The lines shown, drawn on a screen of the text's size so that they stop at its edges.
void DrawText(kit::Graphics& gfx, int window_screen, const DebugWindowRecord& window) {
    using namespace layout;
    const kit::OwnedImage text_screen(gfx.CreateScreen(kTextWidth, kTextHeight, false));
    if (!text_screen.has_image()) return;
    gfx.SetDrawTarget(text_screen.get());
    gfx.DrawBox(0, 0, kTextWidth, kTextHeight, kTextBack, true);
    const int count = static_cast<int>(window.Lines.size());
    for (int row = 0; row < kVisibleLines + 1 && window.FirstLine + row < count; ++row) {
        DrawDebugTextInColour(kTextPadding - window.ScrollX, kTextPadding + row * kLineHeight,
                              window.Lines[static_cast<size_t>(window.FirstLine + row)], kText);
    }
    gfx.SetDrawTarget(window_screen);
    gfx.DrawImage(kTextLeft, kTextTop, text_screen.get(), false);
}

void DrawPanel(kit::Graphics& gfx) {
    using namespace layout;
    // The line's place ends where the button begins; in the debug font's own size it is a few
    // pixels too long for it, and the button would hide its last character.
    DrawSmallDebugTextInColour(kLabelX, kLabelY + (kLabelHeight - kLineHeight) / 2, kF3Line, kText);
    gfx.DrawBox(kButtonX, kButtonY, kButtonX + kButtonWidth, kButtonY + kButtonHeight, kButtonFrame,
                true);
    gfx.DrawBox(kButtonX + 1, kButtonY + 1, kButtonX + kButtonWidth - 1,
                kButtonY + kButtonHeight - 1, kButtonFace, true);
    const int label_width = DebugTextWidth(kButtonLabel);
    DrawDebugTextInColour(kButtonX + (kButtonWidth - label_width) / 2,
                          kButtonY + (kButtonHeight - kLineHeight) / 2, kButtonLabel, kText);
}

}  // namespace

void PresentDebugWindow() {
    using namespace layout;
    if (!DebugWindowIsOpen()) return;
    const DebugWindowRecord& window = DebugWindowState();
    kit::Graphics& gfx = kit::Gfx();
    const kit::ScopedDrawState keep;
    // Deleted before `keep` puts the drawing target back.
    const kit::OwnedImage screen(gfx.CreateScreen(kWidth, kHeight, false));
    if (!screen.has_image()) return;
    gfx.SetDrawTarget(screen.get());
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.SetBrightness(255, 255, 255);
    gfx.SetSampling(kit::Sampling::kNearest);
    gfx.DrawBox(0, 0, kWidth, kHeight, kPanel, true);
    gfx.DrawBox(0, 0, kWidth, kTextAreaHeight, kFrame, true);
    DrawText(gfx, screen.get(), window);
    DrawScrollBars(gfx, window);
    DrawPanel(gfx);
    const kit::PixelRows rows = gfx.Pixels(screen.get());
    if (rows.pixels != nullptr) {
        kit::CurrentBackend().PresentToolWindow(
            {rows.pixels, rows.width, rows.height, rows.stride_bytes});
    }
}
