// DrawText: the walk over an encoded text that lays it out and draws what is revealed.
//
// Encoded texts come from event data, saves, downloads and variables, so they are not trusted:
// a token cut off by the end of the text is dropped (its bytes are neither drawn nor counted),
// and every parameter is kept inside the tables it indexes.

#include <algorithm>
#include <cmath>

#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/text/control_token.h"
#include "data/database/database.h"
#include "data/settings/game_settings.h"
#include "kit/gfx/graphics.h"
#include "kit/text/fonts.h"
#include "messages/message_dictionary.h"
#include "presentation/fonts/font_cache.h"
#include "presentation/text/draw_text_internal.h"

namespace {

using namespace control_token;

// The system database type whose rows form the text colour table: one colour per row, with red,
// green and blue in columns 0, 1 and 2. RebuildColorTable and the colour code both count its rows.
constexpr int kSystemDbColorType = 12;

}  // namespace

// Copies every game, settings and font-cache value a walk reads into one TextEnvironment, so a
// walk reads them once at its start and not from the globals while it runs.
TextEnvironment ReadTextEnvironment() {
    const GameState& game = Game();
    const GameSettingsRecord& settings = GameSettings();
    const FontCache& fonts = FontCacheState();
    TextEnvironment env;
    // Kept at 1 or more because StartCall doubles it into FontScale2 and DrawGlyph divides the
    // screen size by it.
    env.window_scale = std::max(1, game.globals.WindowScale);
    env.data_version = game.globals.DataVersion;
    env.screen_width = game.globals.ScreenWidth;
    env.screen_height = game.globals.ScreenHeight;
    env.chip_size = game.globals.ChipSize;
    env.chip_size_setting = settings.Byte(kChipSizeSetting);
    env.text_spacing = settings.Byte(kTextSpacingSetting);
    env.line_spacing = settings.Byte(kLineSpacingSetting);
    env.choice_line_spacing = settings.Byte(kChoiceLineSpacingSetting);
    env.software_mode = game.globals.SoftwareModeFlag;
    env.old_data = game.control.OldTextVariant;
    // Kept at 0 or more so the resize in Printable never turns a negative count into a huge size.
    env.choice_count = std::max(0, game.control.Windows.ChoiceCount);
    env.base_font_size = game.state.TextSize;
    env.default_speed = game.state.PictureTextSpeed;
    env.shadow_offset = game.state.TextShadow;
    env.thickness = game.state.FontWeight;
    env.frame_counter = game.state.FrameCounter;
    env.draw_mode = game.globals.DrawFilterMode;
    // Any value other than exactly 200 reads as 100, so each `* 100 / scale_percent` in PlaceCode
    // either keeps a move or halves it, and StartCall's factor k is 1 or 2.
    env.font_scale_percent = fonts.FontScalePercent == 200 ? 200 : 100;
    env.code_page = fonts.FontCodePage;
    env.anti_alias_index = fonts.AntiAliasIndex;
    return env;
}

namespace {

// Clears the renderer's colour table and refills it with one entry per database row, in row order,
// so the index a colour code gives matches its row. Negative components become 0, and a negative
// row count leaves the table empty.
void RebuildColorTable(TextRenderer& r) {
    Database& db = SystemDB();
    const int32_t rows = std::max(0, DbDataCount(db, kSystemDbColorType));
    r.ColorTable.clear();
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t red = std::max(0, DbGetInt(db, kSystemDbColorType, row, 0));
        const int32_t green = std::max(0, DbGetInt(db, kSystemDbColorType, row, 1));
        const int32_t blue = std::max(0, DbGetInt(db, kSystemDbColorType, row, 2));
        r.ColorTable.push_back(kit::MakeColour(red, green, blue));
    }
}

// The numbers packed in a token's parameter bytes from `pos` on.
int32_t ThreeByteAt(const DrawCall& c, int32_t pos) {
    // ByteAt is read here with no length check; Token checks that every parameter byte lies inside
    // the text before any family reads them.
    return ReadThreeByte(c.ByteAt(pos), c.ByteAt(pos + 1), c.ByteAt(pos + 2));
}
int32_t TwoByteAt(const DrawCall& c, int32_t pos) {
    return ReadTwoByte(c.ByteAt(pos), c.ByteAt(pos + 1));
}
int32_t SignedTwoByteAt(const DrawCall& c, int32_t pos) {
    return ReadSignedTwoByte(c.ByteAt(pos), c.ByteAt(pos + 1));
}

// Builds the message shown when a font cannot be used. The template comes through
// LookupMessageText; the first %s then becomes the piece and the first %d the size. If a marker is
// missing, that part is left as it is.
std::string FormatCacheError(const std::string& piece, int32_t size) {
    std::string text = LookupMessageText(
        "次の文字がキャッシュできませんでした。サイズを小さくしてください =>　文字「%s」 "
        "フォントサイズ %d");
    const size_t s = text.find("%s");
    if (s != std::string::npos) text.replace(s, 2, piece);
    const size_t d = text.find("%d");
    if (d != std::string::npos) text.replace(d, 2, std::to_string(size));
    return text;
}

// Parameter bytes that each handled code reads after its code byte, and how many of them the
// reveal does not count: an icon's count, as it shows like a character.
struct CodeBytes {
    // Parameter bytes Token steps over after the code byte.
    int read;
    // How many of those bytes Token adds to UncountedBytes.
    int uncounted;
};
// A code with three parameter bytes gives {3, 3}, and an icon code gives {3, 0}. For icons Token
// neither steps over nor counts them, so TextPos stays on the first parameter byte when DrawIcon
// runs.
CodeBytes BytesOfCode(int code) {
    const int read = static_cast<int>(ParameterBytes(code));
    return {read, code == kIcon || code == kIconSmall ? 0 : read};
}

// One pass over the working text, shared by layout walks, drawing walks, collecting walks and the
// silent reveal walk. It keeps no state of its own: position, pen, font and waits live in the
// renderer (r_) and in the call (c_), which StartCall resets before each walk.
class TextWalk {
  public:
    explicit TextWalk(DrawCall& call) : c_(call), r_(call.r) {}

    // Reads one character or token per step. A piece's bytes beyond its second are added to
    // UncountedBytes, so a three-byte character adds 1 uncounted byte and counts as 2 revealed
    // units, like a two-byte one.
    void Run() {
        const int32_t length = c_.TextLength();
        while (r_.TextPos < length) {
            // A timed wait sets WaitPos one past the TextPos reached after its code. While
            // WaitTicks is 1 or more, a later walk stops right after that wait code, before the
            // characters that follow it.
            if (r_.WaitTicks >= 1 && r_.TextPos >= r_.WaitPos - 1) return;
            const int32_t start = r_.TextPos;
            const int32_t n = PieceLength(c_, start);
            r_.TextPos += n;
            r_.UncountedBytes += std::max(0, n - 2);
            if (c_.draw) {
                // In an instant run, the revealed count is raised to cover every byte read so far.
                // Otherwise the walk stops at the first piece that ends past the revealed count
                // plus the uncounted bytes. Example: ShownCount 4.7 truncates to 4; with 3
                // uncounted bytes, a piece ending at TextPos 7 draws and one ending at 8 stops the
                // walk.
                if (c_.instant_run) {
                    r_.ShownCount = std::max(r_.ShownCount, double(r_.TextPos - r_.UncountedBytes));
                } else if (r_.TextPos > std::trunc(r_.ShownCount) + r_.UncountedBytes) {
                    return;
                }
            }
            // Stops only at pieces after the recorded key wait. When the walk reaches the wait
            // code itself, TextPos equals KeyWaitPos, so that step still runs.
            if (r_.KeyWaiting && r_.KeyWaitPos < r_.TextPos) return;
            // A piece without the lead byte is one character of the current code page. A lead byte
            // starts a token, which Token reads from the byte after it.
            if (c_.ByteAt(start) != kLead) {
                Printable(std::string_view(r_.WorkingText).substr(size_t(start), size_t(n)));
                continue;
            }
            // Token returns false after dropping a cut-off token, or when a collecting walk meets
            // a code it cannot collect.
            if (!Token()) return;
        }
    }

  private:
    // Whether a collecting walk goes on past the code: not past one that draws something other
    // than a string or that waits or ends the text's display.
    static bool CollectsAcross(int code) {
        switch (code) {
            case kRuby:
            case kIcon:
            case kIconSmall:
            case kImage:
            case kImageSmall:
            case kQuarterWait:
            case kKeyWait:
            case kAutoClose:
                return false;
            default:
                return true;
        }
    }

    // Drops the rest of a token that the text cuts off.
    bool CutOff() {
        // Every byte left in the text counts as uncounted and TextPos jumps to the end, so a
        // cut-off token neither draws nor moves the reveal forward. Returning false ends Run.
        r_.UncountedBytes += c_.TextLength() - r_.TextPos;
        r_.TextPos = c_.TextLength();
        return false;
    }

    // Reads a token whose lead byte has been read. False when the walk ends.
    bool Token() {
        // With fewer than two bytes after the lead byte, the lead byte is counted here. On the
        // other path it is one of the three bytes added below.
        if (r_.TextPos + 2 > c_.TextLength()) {
            r_.UncountedBytes += 1;
            return CutOff();
        }
        const int32_t head = r_.TextPos - 1;
        const int length_byte = c_.ByteAt(r_.TextPos);
        const int code = c_.ByteAt(r_.TextPos + 1);
        r_.TextPos += 2;
        // The lead, length and code bytes: three bytes the reveal does not count.
        r_.UncountedBytes += 3;
        if (!IsInterpretedCode(code)) {
            // Not interpreted: its length and code bytes are drawn as one piece; its parameter
            // bytes follow as ordinary characters.
            Printable(std::string_view(r_.WorkingText).substr(size_t(head) + 1, 2));
            return true;
        }
        // Checked after the three header bytes are consumed. The false return stops Run with
        // collect_failed set, which CollectTextPieces reports as a failed collection.
        if (c_.collected && !CollectsAcross(code)) {
            c_.collect_failed = true;
            return false;
        }
        const CodeBytes bytes = BytesOfCode(code);
        // Parameters that would run past the end of the text are dropped as cut off.
        if (r_.TextPos + bytes.read > c_.TextLength()) return CutOff();
        const int32_t p = r_.TextPos;
        if (code != kIcon && code != kIconSmall) {
            r_.TextPos += bytes.read;
            r_.UncountedBytes += bytes.uncounted;
        }
        // Each code belongs to one family; a code none reads changes nothing.
        if (LookCode(code, p, length_byte) || PlaceCode(code, p) || TimingCode(code, p))
            return true;
        DrawnCode(code, p);
        return true;
    }

    // The colours, edge, shadow, font and letter spacing of the characters that follow.
    bool LookCode(int code, int32_t p, int length_byte) {
        switch (code) {
            case kColor: {
                const int32_t rows = std::max(0, DbDataCount(SystemDB(), kSystemDbColorType));
                // Capped at the last row of the colour table. With zero rows the cap is -1.
                r_.ColorIndex = std::min(ThreeByteAt(c_, p), rows - 1);
                return true;
            }
            case kFontSize:
                // The size takes two parameter bytes when the length byte is 5 and one byte when
                // it is 4. Any other length byte keeps the size but still updates line_max.
                if (length_byte == 5)
                    r_.FontSize = ClampFontSize(TwoByteAt(c_, p));
                else if (length_byte == 4)
                    r_.FontSize = ClampFontSize(ReadOneByte(c_.ByteAt(p)));
                // line_max holds the tallest size on the current line. DrawGlyph uses it for
                // vertical placement and LineBreak uses it for the line advance.
                c_.line_max = std::max(c_.line_max, r_.FontSize);
                return true;
            case kEdgeOn:
                r_.EdgeWidth = 1;
                return true;
            case kEdgeOff:
                r_.EdgeWidth = 0;
                return true;
            case kLetterSpacing:
                // Stored relative to kLetterSpacingOffset, so a byte equal to the offset gives 0.
                // SpacedAdvance subtracts this value from each character's advance.
                c_.letter_spacing = c_.ByteAt(p) - kLetterSpacingOffset;
                return true;
            case kFontSlot:
                r_.FontSlot = std::clamp(ReadOneByte(c_.ByteAt(p)), 0, 3);
                return true;
            case kAntiAliasOn:
            case kAntiAliasOff:
                c_.anti_alias_mode = code == kAntiAliasOn ? 1 : 0;
                return true;
            case kEdgeColor:
                // Stored one below the parameter, so a parameter of 0 gives -1, the same value
                // StartCall uses for no edge colour.
                r_.EdgeColorIndex = ThreeByteAt(c_, p) - 1;
                return true;
            case kEdgeWidth:
                r_.EdgeWidth = std::clamp(TwoByteAt(c_, p), 0, 9);
                return true;
            case kShadowColor:
                // Parameter 0 gives -1, the unset value StartCall gives the shadow colour.
                r_.ShadowColorIndex = ThreeByteAt(c_, p) - 1;
                return true;
            case kFontSizeStep:
                // Steps the size by a signed amount and clamps again, so repeated steps stay
                // inside ClampFontSize's range.
                r_.FontSize = ClampFontSize(r_.FontSize + SignedTwoByteAt(c_, p));
                c_.line_max = std::max(c_.line_max, r_.FontSize);
                return true;
            case kShadowOn:
                // Uses the game's shadow offset, but at least 1 pixel, so this code shows a shadow
                // even when the game's offset is 0.
                c_.shadow_offset = std::max(1, c_.env.shadow_offset);
                return true;
            case kShadowOff:
                c_.shadow_offset = 0;
                return true;

            default:
                return false;
        }
    }

    // Where the pen and the lines go: moves, the base column, alignment, widths and spacing.
    bool PlaceCode(int code, int32_t p) {
        // Every move is multiplied by 100 and divided by this value, so moves are halved at 200,
        // where StartCall doubles the draw scale. Example: a move of 40 at 200 adds 20 to PenX,
        // which scale 2 then draws as 40 pixels.
        const int32_t scale_percent = c_.env.font_scale_percent;
        switch (code) {
            case kMaxWidth:
                c_.line_max = TwoByteAt(c_, p);
                return true;
            case kLineSpacing:
                c_.line_spacing_override = TwoByteAt(c_, p) - kLineSpacingOffset;
                return true;
            case kAlignLeft:
            case kAlignCenter:
            case kAlignRight:
                // Gives 0, 1 or 2 for left, centre and right, which relies on the three codes
                // being consecutive. AlignmentOffset multiplies by this value.
                c_.alignment = code - kAlignLeft;
                return true;
            case kMoveX:
                r_.PenX += SignedTwoByteAt(c_, p) * 100 / scale_percent;
                PenMoved();
                return true;
            case kMoveY:
                r_.PenY += SignedTwoByteAt(c_, p) * 100 / scale_percent;
                PenMoved();
                return true;
            case 28:  // never written; read as kAbsoluteX
            case kAbsoluteX:
                r_.PenX = SignedTwoByteAt(c_, p) * 100 / scale_percent;
                PenMoved();
                return true;
            case kAbsoluteY:
                r_.PenY = SignedTwoByteAt(c_, p) * 100 / scale_percent;
                // From data version 220, an absolute Y also resets the line's tallest size.
                if (c_.env.data_version >= 220) c_.line_max = 0;
                PenMoved();
                return true;
            case kBaseX:
                // The column LineBreak returns the pen to at each new line.
                c_.line_start_x = SignedTwoByteAt(c_, p) * 100 / scale_percent;
                return true;
            default:
                return false;
        }
    }

    // How the text is revealed: its speed, its waits, instant runs and closing by itself.
    bool TimingCode(int code, int32_t p) {
        switch (code) {
            case kInstantEnd:
                c_.instant_run = false;
                return true;
            case kSpeed: {
                // Only drawing walks change the reveal speed; every walk counts the item.
                if (c_.draw) {
                    int32_t value = ThreeByteAt(c_, p);
                    // 0 and 65535 both mean the game's default speed, and the result is at least
                    // 1.
                    if (value == 0 || value == 65535) value = c_.env.default_speed;
                    r_.RevealSpeed = std::max(1, value);
                }
                c_.item_count += 1;
                return true;
            }
            case kQuarterWait:
                // Sets a 16-tick wait only when the walk is past the previous wait, so a wait
                // already passed is not set again when later walks cross it.
                if (c_.draw && r_.TextPos > r_.WaitPos) {
                    r_.WaitTicks = 16;
                    r_.WaitPos = r_.TextPos + 1;
                }
                return true;
            case kKeyWait:
                // Ignored in choice layouts. The position check keeps a wait that was already
                // recorded from being recorded again.
                if (c_.draw && r_.TextPos > r_.KeyWaitPos && !r_.ChoiceLayout) {
                    r_.KeyWaitPos = r_.TextPos;
                    r_.KeyWaiting = true;
                }
                return true;
            case kAutoClose:
                if (c_.draw) r_.AutoClose = true;
                return true;
            case kInstantStart:
                c_.instant_run = true;
                return true;
            default:
                return false;
        }
    }

    // What a code draws in the text itself: a backslash, ruby, icons and images.
    bool DrawnCode(int code, int32_t p) {
        switch (code) {
            case kBackslash:
                Printable("\\");
                return true;
            case kRuby:
                DrawRuby(c_);
                return true;
            case kIcon:
            case kIconSmall:
                DrawIcon(c_, code);
                return true;
            case kImage:
            case kImageSmall:
                DrawInlineImage(c_, code);
                return true;
            case kIconSize:
                // Kept within 0..100000 so that scaled sizes stay far inside 32 bits.
                c_.image_scale_percent = std::clamp(ThreeByteAt(c_, p), 0, 100000);
                return true;
            default:
                return false;
        }
    }

    // Up to data version 202 a pen move counts as an item, which LineBreak reads. Layout walks
    // also record the line's metrics after a move.
    void PenMoved() {
        if (c_.env.data_version <= 202) c_.item_count += 1;
        if (!c_.draw) r_.StoreLineMetrics(c_.line_max);
    }

    void Printable(std::string_view piece) {
        // A carriage return draws nothing and moves nothing; a line feed only breaks the line.
        if (piece == "\r") return;
        if (piece == "\n") {
            LineBreak();
            return;
        }
        c_.line_max = std::max(c_.line_max, r_.FontSize);
        if (c_.silent) {
            // The pen is the layout's, which the reveal never reads.
            c_.item_count += 1;
            return;
        }
        const int32_t font = c_.UseCurrentFont();
        c_.item_count += 1;
        bool advance = true;
        // Only drawing walks draw. When DrawGlyph returns false the font was unusable, and the pen
        // stays where it is.
        if (c_.draw) advance = DrawGlyph(piece, font);
        if (advance) {
            const int32_t width = std::max(0, kit::Fonts().StringWidth(font, piece));
            // A space gets 2 extra pixels while an edge is on.
            const int32_t edge_room = (r_.EdgeWidth != 0 && piece == " ") ? 2 : 0;
            r_.PenX += c_.SpacedAdvance(width, static_cast<int32_t>(piece.size())) + edge_room;
        }
        // Layout walks record the line's metrics after every piece. In a choice layout the height
        // table is then sized to exactly the choice count.
        if (!c_.draw) {
            r_.StoreLineMetrics(c_.line_max);
            if (r_.ChoiceLayout) r_.LineHeights.resize(size_t(c_.env.choice_count));
        }
    }

    // False when the piece is skipped without advancing (its font cannot draw).
    bool DrawGlyph(std::string_view piece, int32_t font) {
        const double sx = c_.scale_x, sy = c_.scale_y;
        // A collecting walk keeps the strings off the screen too: the pieces are placed again
        // wherever the text moves, and a string off the screen draws nothing anyway.
        if (c_.angle == 0.0 && !c_.collected) {
            // Culls pieces off the screen. A piece is skipped when its corner lies further above
            // or left than its size plus two chips, or at or past the screen's far edge rounded
            // down to a multiple of the window scale. Example: height 481 at scale 2 gives a limit
            // of 480. A skipped piece still advances the pen.
            const int32_t ws = c_.env.window_scale;
            const double y0 = r_.OriginY + std::trunc((r_.PenY - r_.FontSize + c_.line_max) * sy);
            const double x0 = r_.OriginX + c_.AlignmentOffset() + std::trunc(r_.PenX * sx);
            const double top_limit = -(std::trunc(r_.FontSize * sy) + 2.0 * c_.env.chip_size) * ws;
            const double left_limit = -(std::trunc(r_.FontSize * sx) + 2.0 * c_.env.chip_size) * ws;
            if (y0 <= top_limit || y0 >= double(c_.env.screen_height / ws * ws) ||
                x0 <= left_limit || x0 >= double(c_.env.screen_width / ws * ws))
                return true;
        }
        // Outside software mode, a font that cannot be used shows the error screen and the piece
        // is skipped without advancing.
        if (c_.env.software_mode == 0 && !kit::Fonts().IsFontUsable(font)) {
            ShowErrorScreen(true, FormatCacheError(std::string(piece), r_.FontSize), "", "");
            return false;
        }
        // Lowers smaller characters toward the bottom of the line's tallest one. Example: line_max
        // 24, FontSize 16 and factor 2 give 8.
        const int32_t vertical = ((c_.line_max - r_.FontSize) * c_.vertical_factor) / 2;
        const double u = c_.AlignmentOffset() + r_.PenX * sx;
        const double v = (r_.PenY + vertical) * sy;
        if (c_.DrawPiece(piece, font, u, v, r_.GetTextColor(r_.ColorIndex)) == -1)
            ShowErrorScreen(true, "Can't Draw Message.", r_.SourceText, std::string(piece));
        return true;
    }

    void LineBreak() {
        const TextEnvironment& env = c_.env;
        // The pen returns to the base column set by kBaseX.
        r_.PenX = c_.line_start_x;
        // From data version 203, or in older data once any item has been counted in this walk,
        // PenY moves down by the line's tallest size times FontScale2 / 2. Example: FontScale2 4
        // and line_max 20 move it by 40. In newer data an empty line outside choices takes the
        // current font size.
        if (env.data_version > 202 || c_.item_count != 0) {
            if (!r_.ChoiceLayout && c_.line_max == 0 && env.data_version > 202)
                c_.line_max = r_.FontSize;
            r_.PenY += r_.FontScale2 * c_.line_max / 2;
        }
        const size_t line = size_t(std::max(0, r_.LineIndex));
        // Extra line spacing is added only after lines whose recorded height is not zero. Choice
        // layouts first grow the table to reach this line.
        if (r_.ChoiceLayout && r_.LineHeights.size() < line + 1) r_.LineHeights.resize(line + 1, 0);
        if (line < r_.LineHeights.size() && r_.LineHeights[line] != 0) {
            // The chip setting is capped at 32, so the spacing scales by chip / 32, at most 1.
            // Example: spacing 8, chip 16 and FontScale2 2 add 8 * 16 / 32 * 2 / 2 = 4.
            const int32_t chip = std::min(env.chip_size_setting, 32);
            const int32_t spacing = r_.ChoiceLayout ? env.choice_line_spacing : env.line_spacing;
            if (c_.line_spacing_override == DrawCall::kLineSpacingUnset)
                r_.PenY += (spacing * chip / 32) * r_.FontScale2 / 2;
            else
                r_.PenY += (r_.FontScale2 * c_.line_spacing_override / 2) * chip / 32;
        }
        r_.LineIndex += 1;
        c_.line_max = 0;
        // Outside choices the next line starts with the current size as its tallest, and layout
        // walks record that line's height.
        if (!r_.ChoiceLayout) {
            c_.line_max = r_.FontSize;
            const size_t next = size_t(r_.LineIndex);
            if (r_.LineHeights.size() < next + 1) r_.LineHeights.resize(next + 1, 0);
            if (!c_.draw) r_.LineHeights[next] = r_.FontSize * r_.FontScale2 / 2;
        }
    }

    DrawCall& c_;
    TextRenderer& r_;
};

}  // namespace

// Returns at least 1, so Run always advances, even on a byte the code page cannot size.
int32_t PieceLength(const DrawCall& call, int32_t pos) {
    return std::max(1,
                    kit::CharacterByteLength(call.r.WorkingText, size_t(pos), call.env.code_page));
}

// GetFont prepares the font for the current slot, size, weight, edge and anti-alias mode, and the
// handle is then looked up by the same key. Collecting walks record each distinct use once.
int32_t DrawCall::UseCurrentFont() {
    const int32_t pixels = CurrentFontPixels();
    GetFont(r.FontSlot, pixels, env.thickness, r.EdgeWidth, anti_alias_mode);
    const int32_t handle = CachedFontHandle(r.FontSlot, pixels, r.EdgeWidth, anti_alias_mode);
    if (fonts_used) {
        const TextFontUse use{r.FontSlot, pixels, r.EdgeWidth, anti_alias_mode, handle};
        if (std::find(fonts_used->begin(), fonts_used->end(), use) == fonts_used->end())
            fonts_used->push_back(use);
    }
    return handle;
}

int32_t DrawCall::AlignmentOffset() const {
    const size_t line = size_t(std::max(0, r.LineIndex));
    const int32_t raw = line < r.LineRawWidths.size() ? r.LineRawWidths[line] : r.MaxRawLineWidth;
    return static_cast<int32_t>(std::trunc((r.MaxRawLineWidth - raw) * alignment * scale_x * 0.5));
}

// Subtracts the letter spacing scaled by FontScale2 / 2, and the text spacing scaled by FontScale2
// / 4 for each byte up to 2. Example: width 20, FontScale2 2, letter spacing 1, text spacing 2 and
// 2 bytes give 20 - 1 - 2 = 17.
int32_t DrawCall::SpacedAdvance(int32_t width, int32_t bytes) const {
    return width - r.FontScale2 * letter_spacing / 2 -
           r.FontScale2 * std::min(bytes, 2) * text_spacing / 4;
}

// Silent walks draw nothing and collecting walks go to CollectPiece. Otherwise the shadow is drawn
// first, offset equally on both axes, using the shadow colour for both fill and edge. Only the
// main string's result is returned.
int DrawCall::DrawPiece(std::string_view piece, int32_t font, double u, double v, uint32_t colour) {
    if (silent) return 0;
    kit::FontSystem& fonts = kit::Fonts();
    const double ox = r.OriginX, oy = r.OriginY;
    if (collected) return CollectPiece(piece, font, u, v, colour);
    auto draw_at = [&](double du, double dv, double offset, uint32_t fill, uint32_t edge) {
        // Turns the pen offset about the origin by the angle. The shadow offset is added after the
        // turn, so the shadow keeps its direction on the screen.
        if (angle != 0.0) {
            const double ca = std::cos(angle), sa = std::sin(angle);
            return fonts.DrawStringRotated(ox + du * ca - dv * sa + offset,
                                           oy + du * sa + dv * ca + offset, scale_x, scale_y, angle,
                                           piece, fill, font, edge);
        }
        // The unscaled path truncates to whole pixels, and CollectPiece repeats exactly this
        // rounding.
        if (scale_x == 1.0 && scale_y == 1.0)
            return fonts.DrawString(static_cast<int>(std::trunc(ox + du + offset)),
                                    static_cast<int>(std::trunc(oy + dv + offset)), piece, fill,
                                    font, edge);
        return fonts.DrawStringScaled(ox + du + offset, oy + dv + offset, scale_x, scale_y, piece,
                                      fill, font, edge);
    };
    if (shadow_offset != 0) {
        const uint32_t shadow = r.GetTextColor(r.ShadowColorIndex);
        draw_at(u, v, shadow_offset, shadow, shadow);
    }
    return draw_at(u, v, 0, colour, r.GetTextColor(r.EdgeColorIndex));
}

// Fails on any turn or scale. Otherwise it records where each string image lands, at the same
// truncated point DrawString would use, less the image's own origin.
int DrawCall::CollectPiece(std::string_view piece, int32_t font, double u, double v,
                           uint32_t colour) {
    if (angle != 0.0 || scale_x != 1.0 || scale_y != 1.0) {
        collect_failed = true;
        return 0;
    }
    kit::FontSystem& fonts = kit::Fonts();
    // Where DrawPiece's unscaled DrawString lands, and the image that draws there.
    auto collect = [&](double offset, uint32_t fill, uint32_t edge) {
        const int x = static_cast<int>(std::trunc(r.OriginX + u + offset));
        const int y = static_cast<int>(std::trunc(r.OriginY + v + offset));
        kit::FontSystem::StringImage string;
        if (!fonts.ComposedStringImage(font, piece, fill, edge, &string)) return -1;
        if (string.image >= 0)
            collected->push_back({string.image, x - string.origin_x, y - string.origin_y});
        return 0;
    };
    if (shadow_offset != 0) {
        const uint32_t shadow = r.GetTextColor(r.ShadowColorIndex);
        collect(shadow_offset, shadow, shadow);
    }
    if (collect(0, colour, r.GetTextColor(r.EdgeColorIndex)) == -1) collect_failed = true;
    return 0;
}

namespace {

// The set-up every walk over the whole text shares.
DrawCall StartCall(TextRenderer& r, bool draw, double angle, double scale_x, double scale_y) {
    // The reveal is started again when the source text changed or the working text is empty.
    if (r.SourceText != r.PreparedText || r.WorkingText.empty()) r.BeginTextReveal();
    DrawCall call{r, draw, angle, scale_x, scale_y, ReadTextEnvironment()};
    const TextEnvironment& env = call.env;
    // Before data version 230 the angle is ignored.
    if (env.data_version < 230) call.angle = 0.0;
    // k is 1 or 2, so at a font scale of 200 both draw scales double.
    const int32_t k = env.font_scale_percent / 100;
    call.scale_x *= k;
    call.scale_y *= k;
    // The colour table is rebuilt only when it is marked dirty, then marked clean.
    if (r.ColorTableDirty) {
        RebuildColorTable(r);
        r.ColorTableDirty = false;
    }
    r.TextPos = 0;
    r.ColorIndex = 0;
    r.FontSlot = 0;
    r.EdgeWidth = 0;
    r.FontSize = ClampFontSize(env.base_font_size);
    r.EdgeColorIndex = r.ShadowColorIndex = -1;
    r.PenX = r.PenY = r.LineIndex = 0;
    r.UncountedBytes = 0;
    // FontScale2 is twice the window scale, so the halving done throughout stays whole. At a font
    // scale of 200 it is halved back, along with the vertical factor.
    r.FontScale2 = 2 * env.window_scale;
    call.shadow_offset = env.shadow_offset;
    call.text_spacing = env.text_spacing;
    call.anti_alias_mode = env.anti_alias_index;
    // Old data uses a fixed vertical factor of 2.
    call.vertical_factor = env.old_data != 0 ? 2 : r.FontScale2;
    if (env.font_scale_percent == 200) {
        r.FontScale2 /= 2;
        call.vertical_factor /= 2;
    }
    return call;
}

}  // namespace

// Empty text gives true with empty lists. Otherwise the result is true only if the walk reached
// the end with no failed collection and no key or timed wait pending.
bool CollectTextPieces(TextRenderer& r, std::vector<TextPiece>& pieces,
                       std::vector<TextFontUse>& fonts) {
    pieces.clear();
    fonts.clear();
    if (r.SourceText.empty()) return true;
    DrawCall call = StartCall(r, true, 0.0, 1.0, 1.0);
    call.collected = &pieces;
    call.fonts_used = &fonts;
    TextWalk(call).Run();
    return !call.collect_failed && r.TextPos >= call.TextLength() && !r.KeyWaiting &&
           r.WaitTicks == 0;
}

// With draw false the walk only lays the text out, recording line metrics without drawing.
void DrawText(TextRenderer& r, bool draw, double angle, double scale_x, double scale_y) {
    if (r.SourceText.empty()) return;
    DrawCall call = StartCall(r, draw, angle, scale_x, scale_y);
    TextWalk(call).Run();
}

void WalkTextReveal(TextRenderer& r) {
    if (r.SourceText.empty()) return;
    // Skipped when a previous walk reached the end and neither the text nor the colour table has
    // changed since.
    if (r.RevealWalkedToEnd && r.SourceText == r.PreparedText && !r.WorkingText.empty() &&
        !r.ColorTableDirty)
        return;
    DrawCall call = StartCall(r, true, 0.0, 1.0, 1.0);
    // A silent walk moves the reveal state forward without fonts or drawing.
    call.silent = true;
    TextWalk(call).Run();
    // A walk held by a key wait may have left the last piece unread.
    r.RevealWalkedToEnd = r.TextPos >= call.TextLength() && !r.KeyWaiting;
}
