#pragma once

// The text renderer: one piece of encoded message text (plain UTF-8 with the ControlTokens of
// core/text/control_token.h) with everything needed to lay it out, reveal it character
// by character and draw it. The message window, the speaker-name box, the choice window and
// every string picture own one.
//
// How an owner uses it:
//   1. Set SourceText (and OriginX / OriginY, the screen position of the text's top-left
//      corner). To restart the same text, empty PreparedText.
//   2. DrawText(renderer, false) once: lays the whole text out and fills the line metrics
//      (LineWidths, LineTops, LineHeights, MaxLineWidth ...); MeasureText does this for you.
//   3. Every frame: AdvanceTextReveal(), then DrawText(renderer, true) to draw what is revealed.
//   4. Read the state: KeyWaiting (the text waits for the player's confirm; clear it to go on),
//      AutoClose, IsTextFullyShown(), IsRevealAtEnd().
// Setting InstantReveal before the text starts reveals it whole (waits still stop drawing).
// The choice window sets ChoiceLayout (its own line spacing; key waits ignored).
//
// Units: pen positions are screen pixels (game pixels x the window scale); font sizes and the
// line metrics LineWidths, LineTops, LineHeights are game pixels; LineRawWidths screen pixels.
//
// Drawing goes to the drawing target of kit::Gfx() with its blend mode.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct TextRenderer {
    TextRenderer();

    // --- Text ---------------------------------------------------------------------------------
    std::string WorkingText;   // the text being laid out and drawn (copied at each restart)
    std::string SourceText;    // the text the owner sets
    std::string PreparedText;  // SourceText as the last restart saw it; empty forces a restart

    float OriginX = 0;
    float OriginY = 0;

    // --- Layout state (reset by every DrawText) ---------------------------------------------
    int32_t PenX = 0;  // relative to the origin, screen pixels
    int32_t PenY = 0;
    int32_t LineIndex = 0;
    int32_t TextPos = 0;     // byte position in WorkingText of the next character
    int32_t ColorIndex = 0;  // index into ColorTable
    int32_t FontSize = 24;   // game pixels
    int32_t EdgeWidth = 0;   // 0..9

    // --- Reveal -------------------------------------------------------------------------------
    double RevealSpeed = 240.0;  // counted bytes per 30 ticks
    double ShownCount = 0.0;     // counted bytes revealed, at most 50,000,000
    double PrevShownCount = 0.0;
    bool InstantReveal = false;
    // A reveal walk (WalkTextReveal) passed the whole text since the last restart: every code
    // took effect, and walking it again changes nothing.
    bool RevealWalkedToEnd = false;

    // --- Line metrics (filled while laying out) -----------------------------------------------
    std::vector<int32_t> LineWidths;     // widest pen x per line, game pixels
    std::vector<int32_t> LineTops;       // pen y per line, game pixels
    std::vector<int32_t> LineHeights;    // largest font or image size per line, game pixels
    std::vector<int32_t> LineRawWidths;  // widest pen x per line, screen pixels (alignment)

    int32_t FontSlot = 0;  // 0..3
    bool ChoiceLayout = false;
    bool KeyWaiting = false;
    bool AutoClose = false;
    int32_t WaitPos = 0;     // one past the position of the last timed wait
    int32_t WaitTicks = 0;   // ticks left of a timed wait
    int32_t KeyWaitPos = 0;  // position just after the last key-wait code
    int32_t MaxLineWidth = 0;
    int32_t MaxRawLineWidth = 0;
    int32_t UncountedBytes = 0;  // bytes up to the pen that the reveal does not count
    int32_t FontScale2 = 1;      // twice the font magnification; set by each DrawText

    // --- Colours ------------------------------------------------------------------------------
    bool ColorTableDirty = true;
    int32_t EdgeColorIndex = -1;       // -1 = black
    int32_t ShadowColorIndex = -1;     // -1 = black
    std::vector<uint32_t> ColorTable;  // 0xRRGGBB per row of the system database's type 12

    int32_t NearestSampling = 0;  // 1: the owner draws this text with nearest sampling
    int32_t RubyFontSize;         // system value 23 at the last restart

    // Where the text came from, for error messages (-1 = none).
    int32_t ErrorMapEventId = -1;
    int32_t ErrorCommonEventId = -1;
    int32_t ErrorLine = -1;

    // Inline images whose file could not be loaded for the current text: reported once, then
    // skipped (forgotten at the next restart).
    std::set<std::string> FailedImages;

    // --- Operations ---------------------------------------------------------------------------
    void MarkColorTableDirty() { ColorTableDirty = true; }
    // Lays the text out and gives its size in game pixels (0, 0 without lines).
    void MeasureText(int32_t* width, int32_t* height);
    // Colour of an index; black (0) outside the table.
    uint32_t GetTextColor(int32_t index) const;
    void BeginTextReveal();
    // The per-frame step of the reveal.
    void AdvanceTextReveal();
    bool IsTextFullyShown() const;
    // The text was complete before the last reveal step.
    bool IsRevealAtEnd() const;
    void StoreLineMetrics(int32_t line_height);
    // Copies the running interpreter's location into the error fields.
    void SetTextErrorOrigin();
};

// Limits a font size by the window scale and the data version.
int32_t ClampFontSize(int32_t size);

// Walks the text from its start: draws the revealed part (draw = true) or lays the whole text
// out and records the line metrics (draw = false). Angles are radians; windows pass 0, 1, 1.
void DrawText(TextRenderer& renderer, bool draw, double angle = 0.0, double scale_x = 1.0,
              double scale_y = 1.0);
// Walks the revealed part as DrawText(renderer, true) does, drawing and reporting nothing: a
// restart, the colour table, and the codes revealed so far (speed, waits, key waits, the
// self-close, instant runs) take effect. An owner that draws the text from a copy calls it once
// a frame after AdvanceTextReveal, so that the reveal does not hang on the drawing. Once a walk
// passed the whole text it does nothing until the text restarts or its colours change.
void WalkTextReveal(TextRenderer& renderer);

// One string of a text as DrawText draws it: the font system's image of the string and its
// top-left corner on the drawing target.
struct TextPiece {
    int image = -1;
    int32_t x = 0, y = 0;
};
// A font a text was drawn with: the font cache's handle of the combination (see
// CachedFontHandle).
struct TextFontUse {
    int32_t slot = 0, size = 0, edge_width = 0, mode = 0;
    int32_t handle = 0;
    bool operator==(const TextFontUse&) const = default;
};
// Walks the text as DrawText(renderer, true) does at no turn and unit scale, drawing nothing:
// `pieces` gets every string it would draw (off the screen too), in drawing order, and `fonts`
// each font it draws with. False when the text draws anything but strings (icons, images,
// ruby), waits, closes itself or stops before its end.
bool CollectTextPieces(TextRenderer& renderer, std::vector<TextPiece>& pieces,
                       std::vector<TextFontUse>& fonts);
