// Ruby, icons and inline images: the text codes that place more than a glyph. They take part in
// the layout (pen, line height, line metrics) like glyphs and are drawn only while drawing.

#include <algorithm>
#include <cmath>

#include "core/errors/error_screen.h"
#include "interpreter/text/message_text.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "kit/gfx/scoped_draw_state.h"
#include "kit/text/fonts.h"
#include "messages/message_dictionary.h"
#include "presentation/fonts/font_cache.h"
#include "presentation/text/draw_text_internal.h"
#include "presentation/text/text_images.h"

namespace {

// Row of the colour table that every ruby text is drawn with, whatever the current ColorIndex.
constexpr int32_t kRubyColorIndex = 13;

// Reads one character of the text as a piece; a zero byte stands for a backslash.
std::string ReadPiece(DrawCall& c, int32_t* bytes) {
    // Advances TextPos by the whole character, so the callers' loops move forward at least one
    // byte each turn.
    const int32_t n = PieceLength(c, c.r.TextPos);
    std::string piece = c.r.WorkingText.substr(size_t(c.r.TextPos), size_t(n));
    c.r.TextPos += n;
    // Only a piece that is exactly one zero byte becomes a backslash.
    if (piece == std::string(1, '\0')) piece = "\\";
    *bytes = n;
    return piece;
}

std::string ReplaceFirst(std::string text, std::string_view what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// A decimal number at `pos`: digits up to the first other character (at most `max_digits`).
int32_t ReadNumber(const std::string& text, size_t* pos, size_t max_digits) {
    int32_t value = 0;
    size_t digits = 0;
    while (*pos < text.size() && digits < max_digits && text[*pos] >= '0' && text[*pos] <= '9') {
        // The value stops at 100,000,000, so long runs of digits cannot overflow. Example: "0042x"
        // reads 42 and leaves pos on 'x'.
        value = std::min(value * 10 + (text[*pos] - '0'), 100'000'000);
        ++*pos;
        ++digits;
    }
    return value;
}

// Moves `pos` past the next `mark`; false when there is none.
bool Skip(const std::string& text, size_t* pos, std::string_view mark) {
    const size_t at = text.find(mark, *pos);
    if (at == std::string::npos) return false;
    *pos = at + mark.size();
    return true;
}

// The kind of cut an image name's leading tag asks for. kNone means the name is a plain file name.
enum class ImageTag { kNone, kCut, kAnime, kDiv };

struct ImageName {
    ImageTag tag = ImageTag::kNone;
    std::string file;
    // kCut: x from, x to, y from, y to. kAnime and kDiv: columns, rows, then the wait or the cell
    // number.
    int32_t n[4] = {0, 0, 0, 0};
};

// Example: "<CUT/X10-50/Y0-40>pic.png" gives n = {10, 50, 0, 40} and file "pic.png".
// "<DIV/X4/Y2/5>a.png" gives columns 4, rows 2, cell 5. If a separator or the closing '>' is
// missing, the file stays the whole text.
ImageName ParseImageName(const std::string& text) {
    ImageName name;
    name.file = text;
    if (text.empty() || text[0] != '<') return name;
    size_t pos = 0;
    bool complete = true;
    // The length minimums make sure the tag head and at least a little more are present before
    // numbers are read.
    if (text.rfind("<CUT/X", 0) == 0 && text.size() >= 14) {
        name.tag = ImageTag::kCut;
        pos = 6;
        name.n[0] = ReadNumber(text, &pos, 9);
        complete = Skip(text, &pos, "-");
        name.n[1] = ReadNumber(text, &pos, 9);
        complete = complete && Skip(text, &pos, "/Y");
        name.n[2] = ReadNumber(text, &pos, 9);
        complete = complete && Skip(text, &pos, "-");
        name.n[3] = ReadNumber(text, &pos, 9);
    } else if ((text.rfind("<ANIME/X", 0) == 0 && text.size() >= 14) ||
               (text.rfind("<DIV/X", 0) == 0 && text.size() >= 12)) {
        // The second character tells the two tags apart; their heads differ in length, 8 and 6.
        const bool anime = text[1] == 'A';
        name.tag = anime ? ImageTag::kAnime : ImageTag::kDiv;
        pos = anime ? 8 : 6;
        name.n[0] = std::max(1, ReadNumber(text, &pos, 4));
        complete = Skip(text, &pos, "/Y");
        name.n[1] = std::max(1, ReadNumber(text, &pos, 4));
        complete = complete && Skip(text, &pos, "/");
        // A cell number keeps 0 (the first cell); the animation wait and the counts are at least 1.
        name.n[2] = ReadNumber(text, &pos, 4);
        if (anime) name.n[2] = std::max(1, name.n[2]);
    } else {
        return name;
    }
    const size_t close = text.find('>', pos);
    name.file = complete && close != std::string::npos ? text.substr(close + 1) : text;
    return name;
}

// Builds the location from the origin fields that SetTextErrorOrigin filled, skipping an event id
// of -1, and shows an error screen naming the file.
void ReportMissingImage(DrawCall& c, const std::string& file) {
    TextRenderer& r = c.r;
    std::string location = LookupMessageText("処理地点:【");
    if (r.ErrorMapEventId != -1)
        location += ReplaceFirst(LookupMessageText("マップEv %d "), "%d",
                                 std::to_string(r.ErrorMapEventId));
    if (r.ErrorCommonEventId != -1)
        location += ReplaceFirst(LookupMessageText("コモンEv %d "), "%d",
                                 std::to_string(r.ErrorCommonEventId));
    location += ReplaceFirst(LookupMessageText("行 %d 】"), "%d", std::to_string(r.ErrorLine));
    ShowErrorScreen(
        true,
        LookupMessageText("【エラー】\\i,\\iS,\\img,\\imgSで指定されたファイルが見つかりません！"),
        file, location);
}

// Makes sure LineRawWidths has an entry for the current line before an icon or image is placed on
// it. A negative LineIndex counts as 0.
void GrowRawWidths(TextRenderer& r) {
    const size_t line = size_t(std::max(0, r.LineIndex));
    if (r.LineRawWidths.size() < line + 1) r.LineRawWidths.resize(line + 1, 0);
}

// The step that icons and images share: line height, culling, drawing, pen advance, metrics.
void PlaceImage(DrawCall& c, int code, int32_t image, int32_t w, int32_t h) {
    TextRenderer& r = c.r;
    kit::Graphics& gfx = kit::Gfx();
    // Only the small icon and small image codes switch to nearest sampling.
    const bool nearest = code == control_token::kIconSmall || code == control_token::kImageSmall;
    const bool doubled = c.env.font_scale_percent == 200;
    // An icon drawn with nearest sampling hands the text's own sampling back.
    kit::ScopedDrawState sampling(kit::ScopedDrawState::OnLeave::kNothingElse);
    const bool drawing = c.draw && !c.silent;
    if (drawing && nearest) {
        gfx.SetSampling(kit::Sampling::kNearest);
        sampling.LeaveSampling(r.NearestSampling == 1 || c.env.draw_mode == 0
                                   ? kit::Sampling::kNearest
                                   : kit::Sampling::kBilinear);
    }
    // The line grows to the item's height before both the culling test and the placement use
    // line_max.
    c.line_max = std::max(c.line_max, h);
    if (drawing) {
        bool culled = false;
        const double sx = c.scale_x, sy = c.scale_y;
        // Culling is done only without rotation. An item is skipped when it lies at least its own
        // size plus two chips outside the screen, or starts past its right or bottom edge; those
        // edges are rounded down to a multiple of the window scale.
        if (c.angle == 0.0) {
            const int32_t ws = c.env.window_scale;
            const double y0 = r.OriginY + std::trunc((r.PenY - h + c.line_max) * sy);
            const double x0 = r.OriginX + std::trunc(r.PenX * sx);
            culled = y0 <= -(std::trunc(h * sy) + 2.0 * c.env.chip_size) * ws ||
                     y0 >= double(c.env.screen_height / ws * ws) ||
                     x0 <= -(std::trunc(w * sx) + 2.0 * c.env.chip_size) * ws ||
                     x0 >= double(c.env.screen_width / ws * ws);
        }
        if (!culled) {
            int32_t left = r.PenX, right, top, bottom;
            // At a font scale of 200% the item keeps its width, and its height follows
            // vertical_factor (at least 1). Otherwise both sides follow FontScale2 / 2, with the
            // bottom resting on the line's base.
            if (!doubled) {
                right = r.PenX + w * r.FontScale2 / 2;
                top = r.PenY + c.line_max - h;
                bottom = top + h * r.FontScale2 / 2;
            } else {
                const int32_t vf = std::max(1, c.vertical_factor);
                right = r.PenX + w;
                top = r.PenY + (c.line_max - 2 * h / vf) * vf / 2;
                bottom = r.PenY + vf * c.line_max / 2;
            }
            const double align = c.AlignmentOffset();
            if (c.angle == 0.0) {
                gfx.DrawImageStretchedF(r.OriginX + align + left * sx, r.OriginY + top * sy,
                                        r.OriginX + align + right * sx, r.OriginY + bottom * sy,
                                        image, true);
            } else {
                // A rotated image turns the unrotated offset (u, v) about the origin, and it is
                // magnified by the window scale times the image scale.
                const double u = align + left * sx, v = top * sy;
                const double ca = std::cos(c.angle), sa = std::sin(c.angle);
                const double magnify = c.env.window_scale * c.image_scale_percent / 100.0;
                gfx.DrawImageRotatedAbout(r.OriginX + u * ca - v * sa, r.OriginY + u * sa + v * ca,
                                          0, 0, magnify * sx, magnify * sy, c.angle, image, true);
            }
        }
    }
    // At 200% the advance width is multiplied by 2 / window_scale in integer arithmetic: window
    // scale 1 doubles it, 2 keeps it, and larger scales make it 0.
    if (doubled) w = (2 / c.env.window_scale) * w;
    // Example: FontScale2 2, w 24 and letter_spacing 2 advance the pen by 24 - 2 = 22.
    r.PenX += r.FontScale2 * w / 2 - r.FontScale2 * c.letter_spacing / 2;
    c.item_count += 1;
    // Line metrics are recorded only in the layout pass.
    if (!c.draw) r.StoreLineMetrics(c.line_max);
}

}  // namespace

void DrawRuby(DrawCall& c) {
    TextRenderer& r = c.r;
    // The ruby block is laid out on a line at least as tall as the current font.
    const int32_t m = std::max(r.FontSize, c.line_max);
    if (!c.draw) r.StoreLineMetrics(m);
    const int32_t base_font = c.UseCurrentFont();
    const int32_t saved_size = r.FontSize;
    const int32_t saved_color = r.ColorIndex;
    // With data version 230 or later, 3 more bytes are counted as uncounted, and the ruby text is
    // later excluded from the reveal count.
    const bool newer = c.env.data_version >= 230;
    if (newer) r.UncountedBytes += 3;
    const int32_t base_start = r.PenX;
    int32_t base_bytes = 0;
    bool complete = true;
    const int32_t length = c.TextLength();
    // Every exit goes through finish: it restores the colour and font size that the ruby text
    // changed, counts one item, and leaves line_max at m.
    auto finish = [&]() {
        r.ColorIndex = saved_color;
        r.FontSize = saved_size;
        c.item_count += 1;
        if (!c.draw) r.StoreLineMetrics(m);
        c.line_max = m;
    };

    // The base text, up to ",".
    while (r.TextPos < length) {
        int32_t n = 0;
        std::string piece = ReadPiece(c, &n);
        // While drawing newer data, the base text stops at the first character that is not yet
        // revealed. The ruby is then skipped until the base is complete.
        if (c.draw && newer && r.TextPos >= std::trunc(r.ShownCount) + r.UncountedBytes) {
            complete = false;
            break;
        }
        base_bytes += n;
        if (piece == ",") break;
        if (c.draw) {
            const double u = c.AlignmentOffset() + r.PenX * c.scale_x;
            // The base is drawn lowered by m - FontSize, so it sits on the bottom of a line that
            // is taller than its font.
            const double v = (r.PenY + (m - r.FontSize)) * c.scale_y;
            c.DrawPiece(piece, base_font, u, v, r.GetTextColor(r.ColorIndex));
        }
        const int32_t width = std::max(0, kit::Fonts().StringWidth(base_font, piece));
        const int32_t advance = c.SpacedAdvance(width, n);
        if (advance > 0) r.PenX += advance;
    }
    c.line_max = m;
    // Without a comma before the end of the text, no ruby text is read.
    if (r.TextPos >= length || !complete) {
        finish();
        return;
    }

    // The ruby text, up to "]".
    r.FontSize = r.RubyFontSize;
    const int32_t ruby_font = c.UseCurrentFont();
    std::vector<std::string> characters;
    std::string ruby;
    int32_t ruby_bytes = 0;
    while (r.TextPos < length) {
        int32_t n = 0;
        std::string piece = ReadPiece(c, &n);
        ruby_bytes += n;
        if (piece == "]") break;
        characters.push_back(piece);
        ruby += piece;
    }
    if (c.draw && !characters.empty()) {
        kit::FontSystem& fonts = kit::Fonts();
        const int32_t ruby_width = std::max(0, fonts.StringWidth(ruby_font, ruby));
        const int32_t base_width = r.PenX - base_start;
        // The ruby sits directly above the base glyphs: the line's bottom minus the base size,
        // minus the ruby's own scaled size.
        const double v = (r.PenY + m - saved_size - r.RubyFontSize * r.FontScale2 / 2) * c.scale_y;
        const uint32_t colour = r.GetTextColor(kRubyColorIndex);
        const double align = c.AlignmentOffset();
        // A ruby wider than its base is centred on it. Example: base 100..160 and ruby 80 wide
        // give x = 130 - 40 = 90.
        if (ruby_width > base_width) {
            const int32_t x = (r.PenX + base_start) / 2 - ruby_width / 2;
            c.DrawPiece(ruby, ruby_font, align + x * c.scale_x, v, colour);
        } else {
            // Otherwise each ruby character is centred in its own equal share of the base.
            // Example: base 60 wide from 100, 3 characters, a character 10 wide at i = 1: x = 100
            // + 20 + 5 = 125.
            const int32_t k = static_cast<int32_t>(characters.size());
            for (int32_t i = 0; i < k; ++i) {
                const int32_t own =
                    std::max(0, fonts.StringWidth(ruby_font, characters[size_t(i)]));
                const int32_t x = base_start +
                                  static_cast<int32_t>(std::trunc(double(i) / k * base_width)) +
                                  (base_width / k - own) / 2;
                c.DrawPiece(characters[size_t(i)], ruby_font, align + x * c.scale_x, v, colour);
            }
        }
    }
    // The ruby and its "]" are revealed together with the base's last character.
    if (newer) {
        // Newer data does not count the ruby's bytes in the reveal.
        r.UncountedBytes += ruby_bytes;
    } else {
        // Older data pulls ShownCount up to the base's start, then takes the base bytes off
        // UncountedBytes.
        if (c.draw && r.TextPos - base_bytes > r.ShownCount) r.ShownCount = r.TextPos - base_bytes;
        r.UncountedBytes -= base_bytes;
    }
    finish();
}

void DrawIcon(DrawCall& c, int code) {
    TextRenderer& r = c.r;
    GrowRawWidths(r);
    const int32_t p = r.TextPos;
    // The icon number takes the three bytes after the code. TextPos passes them even when the icon
    // is then skipped.
    const int32_t number =
        control_token::ReadThreeByte(c.ByteAt(p), c.ByteAt(p + 1), c.ByteAt(p + 2));
    r.TextPos += 3;
    const FontCache& cache = FontCacheState();
    // An icon outside the cache or without a handle places nothing and does not move the pen.
    if (number < 0 || number > kMaxIconNumber || size_t(number) >= cache.IconHandles.size()) return;
    const int32_t handle = cache.IconHandles[size_t(number)].get();
    if (handle < 0) return;
    // Sizes follow the image scale. Example: 24 pixels at 150% gives 36.
    const int32_t w = cache.IconWidths[size_t(number)] * c.image_scale_percent / 100;
    const int32_t h = cache.IconHeights[size_t(number)] * c.image_scale_percent / 100;
    PlaceImage(c, code, handle, w, h);
}

void DrawInlineImage(DrawCall& c, int code) {
    TextRenderer& r = c.r;
    GrowRawWidths(r);
    const int32_t length = c.TextLength();
    std::string raw;
    // The image name runs up to "]". When the last byte of the text is reached first, that byte is
    // not added to the name.
    while (r.TextPos < length) {
        const bool last_byte = r.TextPos == length - 1;
        int32_t n = 0;
        std::string piece = ReadPiece(c, &n);
        if (piece == "]" || last_byte) break;
        raw += piece;
    }
    // A reveal walk neither loads nor reports the image: its drawing does.
    if (raw.empty() || c.silent) return;
    const ImageName name = ParseImageName(DecodeMessageText(raw));
    // A name that already failed for this text is skipped without another report.
    if (r.FailedImages.count(name.file)) return;
    const int32_t handle = LoadTextImage(name.file);
    if (handle < 0) {
        // Shown once per text: every frame walks the text again and would show it again.
        r.FailedImages.insert(name.file);
        // Only a missing file is reported here; a read failure was already reported by the cache's
        // loader.
        if (handle == kTextImageMissing) ReportMissingImage(c, name.file);
        return;
    }
    // A handle of 0 means the cache has the name but no usable image.
    if (handle <= 0) return;
    kit::Graphics& gfx = kit::Gfx();
    int width = 0, height = 0;
    if (!gfx.GetImageSize(handle, &width, &height)) return;
    int32_t image = handle;
    // The part of the image a tag picks, made for this draw alone.
    kit::OwnedImage part;
    int32_t w = width, h = height;
    if (name.tag != ImageTag::kNone) {
        int32_t x = 0, y = 0;
        if (name.tag == ImageTag::kCut) {
            // The rectangle is kept inside the image, so a cut reaching past its edge shows
            // the part that exists.
            x = std::clamp(name.n[0], 0, width);
            y = std::clamp(name.n[2], 0, height);
            w = std::min(width - x, name.n[1] - name.n[0]);
            h = std::min(height - y, name.n[3] - name.n[2]);
        } else {
            // Cell size is the image divided by the columns and rows. Example: 128 by 64 with 4 by
            // 2 gives 32-pixel cells and 8 cells. An animation with wait 5 at frame 47 shows cell
            // 47 / 5 % 8 = 1, at x 32, y 0. A division cell 9 is clamped to 7, at x 96, y 32.
            const int32_t cw = std::max(1, width / name.n[0]);
            const int32_t ch = std::max(1, height / name.n[1]);
            const int32_t across = std::max(1, width / cw);
            const int32_t down = std::max(1, height / ch);
            const int32_t cells = across * down;
            int32_t index = 0;
            if (name.tag == ImageTag::kAnime)
                index = (std::max(0, c.env.frame_counter) / name.n[2]) % cells;
            else
                index = std::clamp(name.n[2], 0, cells - 1);
            x = index % across * cw;
            y = index / across * ch;
            w = cw;
            h = ch;
        }
        part.Reset(gfx.DeriveImage(handle, x, y, w, h));
        // If the derived image could not be made, nothing is placed and the pen stays where it is.
        if (!part.has_image()) return;
        image = part.get();
    }
    w = w * c.image_scale_percent / 100;
    h = h * c.image_scale_percent / 100;
    // The derived part is still owned here while PlaceImage draws it.
    PlaceImage(c, code, image, w, h);
}
