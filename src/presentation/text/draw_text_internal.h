#pragma once

// The state of one DrawText call, shared by the glyph loop (draw_text.cpp) and the pieces that
// place more than a glyph: ruby, icons and inline images (text_inline.cpp). Internal to the
// text renderer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/text/text_renderer.h"

// What the call reads of the game once at its start.
struct TextEnvironment {
    int32_t window_scale = 1;
    int32_t data_version = 0;
    int32_t screen_width = 640;
    int32_t screen_height = 480;
    int32_t chip_size = 32;
    int32_t chip_size_setting = 32;
    int32_t text_spacing = 0;
    int32_t line_spacing = 0;
    int32_t choice_line_spacing = 0;
    int32_t software_mode = 0;
    int32_t old_data = 0;
    int32_t choice_count = 0;
    int32_t base_font_size = 22;
    int32_t default_speed = 0;
    int32_t shadow_offset = 0;
    int32_t thickness = 5;
    int32_t frame_counter = 0;
    int32_t draw_mode = 0;
    int32_t font_scale_percent = 100;
    int32_t code_page = 65001;
    int32_t anti_alias_index = 1;

    bool operator==(const TextEnvironment&) const = default;
};

// What the call reads of the game now.
TextEnvironment ReadTextEnvironment();

struct DrawCall {
    TextRenderer& r;
    bool draw;
    double angle;
    double scale_x;
    double scale_y;
    TextEnvironment env;

    // Per-call state.
    int32_t line_max = 0;
    int32_t alignment = 0;
    int32_t shadow_offset = 0;
    int32_t image_scale_percent = 100;
    int32_t line_start_x = 0;
    int32_t letter_spacing = 0;
    int32_t text_spacing = 0;
    int32_t line_spacing_override = kLineSpacingUnset;
    bool instant_run = false;
    int32_t anti_alias_mode = 1;
    int32_t vertical_factor = 2;
    int32_t item_count = 0;

    // Set when the call collects where each string would be drawn instead of drawing
    // (CollectTextPieces); `collect_failed` when the text draws anything else.
    std::vector<TextPiece>* collected = nullptr;
    std::vector<TextFontUse>* fonts_used = nullptr;
    bool collect_failed = false;
    // Set for a reveal walk (WalkTextReveal): the state changes of a drawing walk, without its
    // pixels, font look-ups and reports.
    bool silent = false;

    static constexpr int32_t kLineSpacingUnset = -1'000'000;

    int32_t TextLength() const { return static_cast<int32_t>(r.WorkingText.size()); }
    uint8_t ByteAt(int32_t pos) const { return static_cast<uint8_t>(r.WorkingText[size_t(pos)]); }
    // The pixel size of the current font and its cached kit handle (made when missing).
    int32_t CurrentFontPixels() const { return r.FontSize * r.FontScale2 / 2; }
    int32_t UseCurrentFont();
    // Horizontal offset of the current line for centred and right alignment (screen pixels).
    int32_t AlignmentOffset() const;
    // Draws a string at a position relative to the origin (u, v already scaled), with the
    // shadow first when one is set. Returns the kit's result of the main draw (-1 failure).
    int DrawPiece(std::string_view piece, int32_t font, double u, double v, uint32_t colour);
    // DrawPiece of a collecting call: keeps where the strings would be drawn.
    int CollectPiece(std::string_view piece, int32_t font, double u, double v, uint32_t colour);
    // Advance of a piece with the current spacing (without the edge's extra room for spaces).
    int32_t SpacedAdvance(int32_t width, int32_t bytes) const;
};

// Ruby (code 9), icons (22, 31) and inline images (23, 34). The token head has been read;
// TextPos stands after the code byte.
void DrawRuby(DrawCall& call);
void DrawIcon(DrawCall& call, int code);
void DrawInlineImage(DrawCall& call, int code);

// The length of the character at `pos` (at least 1, never past the end).
int32_t PieceLength(const DrawCall& call, int32_t pos);
