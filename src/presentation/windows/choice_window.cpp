/*
 * Runs the choice list, whose window record comes from the game state, with UpdateChoiceWindow as
 * its per-frame step. When choice text appears, OpenChoiceWindow lays out the lines and sizes the
 * window, and PlaceChoiceWindow positions the window and the text origin. Each frame then fades
 * the frame, waits for the text and reads input, and CloseChoiceWindow hands the result to the
 * waiting command. DrawChoiceWindow draws the nine-piece frame and cursor that LoadChoiceSkin
 * loaded, then the text. Sizes and offsets follow the data version and the chip size.
 */
#include "presentation/windows/choice_window.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "data/database/database.h"
#include "interpreter/waits/window_waiters.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "kit/gfx/scoped_draw_state.h"
#include "messages/message_dictionary.h"
#include "presentation/services/presentation_services.h"
#include "presentation/windows/window_input.h"
#include "presentation/windows/window_skin.h"

namespace {

// From this data version the list is laid out without the older fixed borders.
constexpr int32_t kMarginLayoutVersion = 230;
// From this data version the older layout with chip size 40 has a deeper frame.
constexpr int32_t kOldFrameDepthVersion = 228;

// The settings the window reads, each a system value of the game.
struct ChoiceSettings {
    // x and y of -1 centre the window (PlaceChoiceWindow); frame_margin and text_offset_y are the
    // newer layout's horizontal frame margin and vertical text offset.
    int32_t x;
    int32_t y;
    int32_t decide_se;
    int32_t cursor_se;
    int32_t cancel_se;
    int32_t cursor_blend;
    int32_t frame_margin;
    int32_t text_offset_y;
    int32_t mouse_operation;
};

ChoiceSettings Settings() {
    const SystemState& s = Game().state;
    return ChoiceSettings{s.ChoiceWindowX,          s.ChoiceWindowY,          s.ChoiceDecideSound,
                          s.ChoiceSelectSound,      s.ChoiceCancelSound,      s.ChoiceCursorMode,
                          s.ChoiceWindowMargins[0], s.ChoiceWindowMargins[1], s.MouseInWindows};
}

bool NewLayout() {
    return Game().globals.DataVersion >= kMarginLayoutVersion;
}

// A choice whose line has no height (no printable character) cannot hold the cursor.
bool Enabled(const ChoiceWindow& w, int32_t line) {
    const auto& heights = w.Renderer.LineHeights;
    return line >= 0 && size_t(line) < heights.size() && heights[size_t(line)] != 0;
}

// Steps the cursor by `step` (1 or -1) cyclically, past disabled choices, at most `count` times.
void StepCursor(ChoiceWindow& w, int32_t step, int32_t count) {
    if (count <= 0) return;
    // Adding count before the second modulo keeps the result in 0..count-1 for negative values:
    // cursor 0 with step -1 in a list of 4 gives 3.
    w.Cursor = ((w.Cursor + step) % count + count) % count;
    // At most count further steps; when no choice is enabled, the cursor ends one step from where
    // it started.
    for (int32_t i = 0; i < count && !Enabled(w, w.Cursor); ++i)
        w.Cursor = ((w.Cursor + step) % count + count) % count;
}

// Loads `name` cut into `across` x `down` pieces: `pieces` receives the whole image, then the
// pieces row by row. False when it cannot be loaded.
bool LoadPieces(int32_t across, int32_t down, const std::string& name,
                std::vector<kit::OwnedImage>& pieces) {
    std::vector<int32_t> handles;
    // Handles are kept even when loading failed, so pieces owns whatever was made.
    const bool loaded = LoadGraphFile(across, down, &handles, false, name) != -1;
    pieces.clear();
    for (int32_t handle : handles) pieces.emplace_back(handle);
    return loaded;
}

void DrawNinePieces(const std::vector<kit::OwnedImage>& pieces, size_t first, int32_t pw,
                    int32_t ph, const ChoiceRect& r, int32_t scale) {
    // Draws nothing unless all nine pieces from first on exist.
    if (pieces.size() < first + 9) return;
    kit::Graphics& gfx = kit::Gfx();
    const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    struct Place {
        int piece;
        int32_t x1, y1, x2, y2;
    };
    // Pieces are numbered 1..9 row by row (1 top-left, 5 centre, 9 bottom-right). Corners keep the
    // piece size, edges and centre stretch to the rectangle, and every coordinate is multiplied by
    // the window scale.
    const Place places[] = {
        {1, L, T, L + pw, T + ph},      {3, R - pw, T, R, T + ph},
        {2, L + pw, T, R - pw, T + ph}, {4, L, T + ph, L + pw, B - ph},
        {6, R - pw, T + ph, R, B - ph}, {5, L + pw, T + ph, R - pw, B - ph},
        {7, L, B - ph, L + pw, B},      {9, R - pw, B - ph, R, B},
        {8, L + pw, B - ph, R - pw, B},
    };
    for (const Place& p : places) {
        gfx.DrawImageStretched(p.x1 * scale, p.y1 * scale, p.x2 * scale, p.y2 * scale,
                               pieces[first + size_t(p.piece) - 1].get(), true);
    }
}

kit::BlendMode CursorBlend(int32_t setting) {
    // Out-of-range settings clamp: 7 draws as multiply, -1 as alpha.
    switch (std::clamp(setting, 0, 3)) {
        case 1:
            return kit::BlendMode::kAdd;
        case 2:
            return kit::BlendMode::kSubtract;
        case 3:
            return kit::BlendMode::kMultiply;
        default:
            return kit::BlendMode::kAlpha;
    }
}

}  // namespace

ChoiceWindow& TheChoiceWindow() {
    return Game().Part<ChoiceWindow>();
}

ChoiceRect ChoiceFrameRect(const ChoiceWindow& w) {
    const ChoiceSettings set = Settings();
    const int32_t X = w.WindowX, Y = w.WindowY, W = w.WindowWidth, H = w.WindowHeight;
    // The newer layout pads the list by the margin on each side and by the text offset above and
    // below.
    if (NewLayout())
        return {X - set.frame_margin, Y, X + W + set.frame_margin, Y + 2 * set.text_offset_y + H};
    const bool deep = Game().globals.DataVersion >= kOldFrameDepthVersion;
    switch (Game().globals.ChipSize) {
        case 32:
            return {X, Y, X + W + 3, Y + H + 2};
        case 40:
            return {X, Y, X + W + 13, Y + H + (deep ? 8 : 2)};
        case 48:
            return {X, Y, X + W + 16, Y + H + 12};
        default:
            return {X - 1, Y, X + W - 8, Y + H - 10};
    }
}

ChoiceRect ChoiceCursorRect(const ChoiceWindow& w, int32_t line) {
    const auto& tops = w.Renderer.LineTops;
    const auto& heights = w.Renderer.LineHeights;
    // A line outside the laid-out lines gives top and height 0.
    const int32_t top = line >= 0 && size_t(line) < tops.size() ? tops[size_t(line)] : 0;
    const int32_t height = line >= 0 && size_t(line) < heights.size() ? heights[size_t(line)] : 0;
    const int32_t X = w.WindowX, Y = w.WindowY, W = w.WindowWidth;
    if (NewLayout()) {
        const ChoiceSettings set = Settings();
        const int32_t scale = std::max(1, Game().globals.WindowScale);
        // Insets shrink with the scale: margin 6 at scale 2 gives 2, and t is 1 at scale 2 and 0
        // from scale 4.
        const int32_t m = std::min(set.frame_margin, 4) / scale;
        const int32_t t = 3 / scale;
        const int32_t y = Y + set.text_offset_y + top;
        return {X - m, y - t, X + W + m, y + height + t};
    }
    switch (Game().globals.ChipSize) {
        case 32:
            return {X + 10, Y + top + 12, X + W - 9, Y + top + height + 15};
        case 40:
            return {X + 16, Y + top + 16, X + W - 3, Y + top + height + 19};
        case 48:
            return {X + 15, Y + top + 19, X + W + 2, Y + top + height + 22};
        default:
            return {X + 6, Y + top + 7, X + W - 15, Y + top + height + 9};
    }
}

void FreeChoiceSkin() {
    ChoiceWindow& w = TheChoiceWindow();
    w.SkinPieces.clear();
    w.CursorPieces.clear();
}

void LoadChoiceSkin() {
    ChoiceWindow& w = TheChoiceWindow();
    // Called first so a failed load leaves no pieces of the old skin.
    FreeChoiceSkin();
    const WindowSkinEntry frame = ReadWindowSkinEntry(1);
    const WindowSkinEntry cursor = ReadWindowSkinEntry(2);
    // At least one frame, so the divisions by the frame count below cannot be by zero.
    w.CursorFrames = std::max(1, cursor.frames);
    kit::Graphics& gfx = kit::Gfx();

    w.SkinLoaded = LoadPieces(3, 3, frame.name, w.SkinPieces);
    w.SkinPieceWidth = w.SkinPieceHeight = 0;
    if (w.SkinLoaded && !w.SkinPieces.empty()) {
        int32_t width = 0, height = 0;
        // Index 0 holds the whole image, so a piece is a third of its width and height.
        gfx.GetImageSize(w.SkinPieces[0].get(), &width, &height);
        w.SkinPieceWidth = width / 3;
        w.SkinPieceHeight = height / 3;
    } else {
        w.SkinLoaded = false;
        w.SkinPieces.clear();
    }

    // The cursor image holds its frames one under the other, each cut 3 by 3.
    w.CursorLoaded = LoadPieces(3, 3 * w.CursorFrames, cursor.name, w.CursorPieces);
    w.CursorPieceWidth = w.CursorPieceHeight = 0;
    if (w.CursorLoaded && !w.CursorPieces.empty()) {
        int32_t width = 0, height = 0;
        gfx.GetImageSize(w.CursorPieces[0].get(), &width, &height);
        w.CursorPieceWidth = width / 3;
        // An image 96 pixels tall with 4 frames gives pieces 8 tall; with 40 frames it gives 0,
        // which shows the error screen below.
        w.CursorPieceHeight = height / (3 * w.CursorFrames);
        if (w.CursorPieceHeight == 0) {
            ShowErrorScreen(
                true,
                LookupMessageText("システムデータベース タイプ10「ウィンドウ画像」、データ2の"),
                LookupMessageText(
                    "選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！"),
                LookupMessageText("「縦分割数」を減らしてください。一部環境でゲームが強制終了"
                                  "する可能性があります。"));
        }
    } else {
        w.CursorLoaded = false;
        w.CursorPieces.clear();
    }
}

void OpenChoiceWindow() {
    ChoiceWindow& w = TheChoiceWindow();
    GameState& game = Game();
    SystemControl& control = game.control;
    int32_t& next_cursor = game.state.NextChoiceCursor;
    // The next cursor is used once and reset, then clamped into 0..count-1; with a count of 0 it
    // becomes 0.
    w.Cursor = next_cursor;
    next_cursor = 0;
    if (w.Cursor >= control.Windows.ChoiceCount) w.Cursor = control.Windows.ChoiceCount - 1;
    if (w.Cursor < 0) w.Cursor = 0;
    // This delay replaces the 4 frames UpdateChoiceWindow set before the call.
    if (control.Windows.ChoicesFollowMessage != 0) w.OpenDelay = game.state.MessageWait;
    // Empty choice text keeps the last source text.
    if (!control.Windows.ChoiceText.empty()) {
        w.Renderer.PreparedText.clear();
        w.Renderer.SourceText = control.Windows.ChoiceText;
    }
    const bool instant = w.Renderer.InstantReveal;
    // Forced instant reveal lays out every line at once, so the line tops, widths and heights
    // exist for the sizing below; the reveal setting is restored afterwards.
    w.Renderer.InstantReveal = true;
    DrawText(w.Renderer, false);
    w.Renderer.InstantReveal = instant;
    const TextRenderer& r = w.Renderer;
    // With no lines the list closes at once, with the cancel setting as cursor and result, and
    // UpdateChoiceWindow then skips placing it because IsOpen is false.
    if (r.LineTops.empty()) {
        w.Cursor = control.Windows.ChoiceCancelSetting;
        CloseChoiceWindow();
        control.Windows.ChoiceResult = w.Cursor;
        return;
    }
    // Searches forward cyclically from the cursor for the first enabled line: count 3 and cursor 2
    // try 2, 0, 1; with none enabled the cursor stays.
    for (int32_t i = 0, c = w.Cursor; i < control.Windows.ChoiceCount; ++i) {
        const int32_t line = (c + i) % control.Windows.ChoiceCount;
        if (Enabled(w, line)) {
            w.Cursor = line;
            break;
        }
    }
    const size_t last = r.LineTops.size() - 1;
    const int32_t widest =
        r.LineWidths.empty() ? 0 : *std::max_element(r.LineWidths.begin(), r.LineWidths.end());
    const int32_t last_height = last < r.LineHeights.size() ? r.LineHeights[last] : 0;
    w.WindowWidth = widest;
    // The height reaches the bottom of the last line; the older layout adds 26 to both sizes for
    // its fixed borders.
    w.WindowHeight = r.LineTops[last] + last_height;
    if (!NewLayout()) {
        w.WindowWidth += 26;
        w.WindowHeight += 26;
    }
}

void PlaceChoiceWindow() {
    ChoiceWindow& w = TheChoiceWindow();
    const GameState& game = Game();
    const RuntimeGlobals& g = game.globals;
    const ChoiceSettings set = Settings();
    const int32_t scale = std::max(1, g.WindowScale);
    // Values other than 0 and 1 leave the frame as the last list had it.
    if (game.state.ChoiceWindowShown == 0) {
        // 0 hides the frame at once; 1 lets UpdateChoiceWindow fade it in by SkinAlpha.
        w.SkinShown = 0;
        w.SkinAlpha = 0;
    } else if (game.state.ChoiceWindowShown == 1) {
        w.SkinShown = 1;
    }
    // A coordinate of -1 centres: chip size 32 puts the centre at x 320, and a height of 60 at
    // scale 1 puts y at 170 - 30 = 140.
    w.WindowX = (set.x == -1 ? g.ChipSize * 10 : set.x) - w.WindowWidth / 2;
    w.WindowY = set.y == -1 ? 170 / scale - w.WindowHeight / 2 : set.y;
    if (NewLayout()) {
        // Text origins are in scaled pixels, unlike the window rectangle.
        w.Renderer.OriginX = float(w.WindowX * scale);
        w.Renderer.OriginY = float((w.WindowY + set.text_offset_y) * scale);
    } else {
        // The older layout insets the text by a: chip size 32 gives 32*4/10 + 2 = 14.
        const int32_t a = g.ChipSize * 4 / 10 + 2;
        w.Renderer.OriginX = float((w.WindowX + a) * scale);
        w.Renderer.OriginY = float((w.WindowY + a) * scale);
    }
    w.IsPlaced = 1;
}

void CloseChoiceWindow() {
    ChoiceWindow& w = TheChoiceWindow();
    SystemControl& control = Game().control;
    w.Renderer.SourceText.clear();
    w.IsOpen = false;
    w.IsPlaced = 0;
    // The result goes to the waiter only while a waiter state is set.
    if (control.Windows.ChoiceWaiterState != -1) SetChoiceResult(w.Cursor + 2);
    control.Windows.ChoiceText.clear();
    SetChoiceWaiter(-1, nullptr);
    control.Windows.WindowOpen = 0;
    control.Windows.ChoiceCloseRequest = 0;
    control.Windows.MessageContinueMark = 0;
    // The next list opens with its frame fading in from invisible.
    w.SkinAlpha = 0;
    control.Windows.ChoicesClosedAfterMessage = control.Windows.ChoicesFollowMessage;
}

namespace {

// The inputs of one open, fully shown list; each check that fires plays its sound, and only
// the first close delivers a result.
void TakeChoiceInput(ChoiceWindow& w) {
    GameState& game = Game();
    SystemControl& control = game.control;
    const ChoiceSettings set = Settings();
    const WindowPresses in = ReadWindowPresses();
    const int32_t count = control.Windows.ChoiceCount;
    // Direction 8 steps the cursor back and 2 forward, each with the cursor sound even when the
    // cursor does not move.
    if (in.direction == 8) {
        StepCursor(w, -1, count);
        PlaySeIfSet(set.cursor_se);
    } else if (in.direction == 2) {
        StepCursor(w, 1, count);
        PlaySeIfSet(set.cursor_se);
    }
    if (in.decide) {
        CloseChoiceWindow();
        PlaySeIfSet(set.decide_se);
    }
    // Cancel, left and right closes overwrite the cursor with their value before closing, so that
    // value becomes the result.
    if (control.Windows.ChoiceCancelSetting != -1 && in.cancel) {
        w.Cursor = control.Windows.ChoiceCancelSetting;
        CloseChoiceWindow();
        PlaySeIfSet(set.cancel_se);
    }
    // Bit 1 allows the left key, bit 2 the right key, and bit 4 (in UpdateChoiceWindow) a forced
    // close.
    if ((control.Windows.ChoiceOptionBits & 1) != 0 && in.left) {
        w.Cursor = kChoiceLeftKey;
        CloseChoiceWindow();
        PlaySeIfSet(set.cancel_se);
    }
    if ((control.Windows.ChoiceOptionBits & 2) != 0 && in.right) {
        w.Cursor = kChoiceRightKey;
        CloseChoiceWindow();
        PlaySeIfSet(set.cancel_se);
    }
    if (set.mouse_operation == 1) {
        const size_t lines = w.Renderer.LineTops.size();
        for (int32_t i = 0; i < count; ++i) {
            if (size_t(i) >= lines || !Enabled(w, i)) continue;
            const ChoiceRect r = ChoiceCursorRect(w, i);
            // Strict comparisons: a pointer on the rectangle's edge selects nothing.
            if (in.mouse_x > r.left && in.mouse_x < r.right && in.mouse_y > r.top &&
                in.mouse_y < r.bottom) {
                w.Cursor = i;
                break;
            }
        }
        if (in.mouse_left) {
            CloseChoiceWindow();
            PlaySeIfSet(set.decide_se);
        }
        if (in.mouse_right && control.Windows.ChoiceCancelSetting != -1) {
            w.Cursor = control.Windows.ChoiceCancelSetting;
            CloseChoiceWindow();
            PlaySeIfSet(set.cancel_se);
        }
    }
}

}  // namespace

void UpdateChoiceWindow() {
    ChoiceWindow& w = TheChoiceWindow();
    GameState& game = Game();
    SystemControl& control = game.control;
    // The phase steps by 3 within 0..139, so the cursor alpha swings between 185 and 255.
    w.BlinkPhase = (w.BlinkPhase + 3) % 140;
    w.CursorAlpha = std::abs(w.BlinkPhase - 70) + 185;
    w.CursorAnimCounter = (w.CursorAnimCounter + 1) % (std::max(1, w.CursorFrames) * 5);
    // A list that follows a message waits until the message is complete.
    if ((control.Windows.ChoicesFollowMessage != 0) != (control.Windows.MessageComplete != 0)) {
        control.Windows.ChoiceResult = -1;
        return;
    }
    if (w.OpenDelay > 0) {
        // Counts down three times as fast once the frame is fully shown.
        w.OpenDelay -= w.SkinAlpha == 255 ? 3 : 1;
        return;
    }
    w.Renderer.AdvanceTextReveal();
    // Fades in by 64 per frame (64, 128, 192, 255) and out by 60.
    if (w.IsPlaced != 0 && w.SkinShown != 0)
        w.SkinAlpha = std::min(w.SkinAlpha + 64, 255);
    else
        w.SkinAlpha = std::max(w.SkinAlpha - 60, 0);
    if (w.IsOpen) {
        if (!w.Renderer.IsTextFullyShown()) return;
        if (control.Windows.ChoiceCloseRequest != 0) {
            // Without bit 4, a forced close delivers the current cursor.
            if ((control.Windows.ChoiceOptionBits & 4) != 0) w.Cursor = kChoiceForcedClose;
            CloseChoiceWindow();
            return;
        }
        TakeChoiceInput(w);
        // The cursor is published as the result every open frame, after any close this frame.
        control.Windows.ChoiceResult = w.Cursor;
        return;
    }
    if (!control.Windows.ChoiceText.empty()) {
        w.IsOpen = true;
        control.Windows.WindowOpen = 1;
        w.IsPlaced = 1;
        w.OpenDelay = 4;
        OpenChoiceWindow();
        if (w.IsOpen) PlaceChoiceWindow();
        return;
    }
    if (w.IsPlaced == 1) {
        w.IsPlaced = 0;
        control.Windows.WindowOpen = 0;
    }
    control.Windows.ChoiceResult = -1;
}

void DrawChoiceWindow() {
    ChoiceWindow& w = TheChoiceWindow();
    if (w.IsPlaced == 0) return;
    kit::Graphics& gfx = kit::Gfx();
    const ChoiceSettings set = Settings();
    const int32_t scale = std::max(1, Game().globals.WindowScale);
    {
        // The text is drawn with the plain blend.
        const kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlend);
        // Below full opacity the frame blends by SkinAlpha; at 255 it is drawn opaque without
        // blending.
        if (w.SkinAlpha != 0 && w.SkinLoaded) {
            if (w.SkinAlpha < 255)
                gfx.SetBlendMode(kit::BlendMode::kAlpha, w.SkinAlpha);
            else
                gfx.SetBlendMode(kit::BlendMode::kNone, 255);
            DrawNinePieces(w.SkinPieces, 1, w.SkinPieceWidth, w.SkinPieceHeight, ChoiceFrameRect(w),
                           scale);
        }
        // The cursor shows only while the frame is hidden or fully faded in, and only on an
        // enabled choice.
        if ((w.SkinShown == 0 || w.SkinAlpha == 255) && w.Cursor >= 0 && w.CursorLoaded &&
            Enabled(w, w.Cursor)) {
            gfx.SetBlendMode(CursorBlend(set.cursor_blend), w.CursorAlpha);
            // Clamped so the counter never indexes past the loaded frames; frame f uses pieces
            // 9f+1..9f+9.
            const int32_t frame = std::min(w.CursorFrames - 1, w.CursorAnimCounter / 5);
            DrawNinePieces(w.CursorPieces, size_t(9 * frame + 1), w.CursorPieceWidth,
                           w.CursorPieceHeight, ChoiceCursorRect(w, w.Cursor), scale);
        }
    }
    // The text waits for the open delay and is drawn after the scope has restored the plain blend.
    if (w.OpenDelay <= 0) DrawText(w.Renderer, true);
}
