/*
 * Turns font specs into numbered fonts drawn with FreeType faces that FaceRegistry resolves, and
 * draws UTF-8 strings with them. Each character is rendered once per font into a cached Glyph
 * holding body coverage and, for edge fonts, a dilated edge. A whole string in given colours is
 * then composed into one premultiplied bitmap, kept per font as a Run. The first draw of a run
 * moves its pixels into a renderer image that later draws reuse. Glyph and run caches are dropped
 * whole when full, and Fonts() holds the one process-wide FontSystem that ResetFonts replaces.
 */
#include "kit/text/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "kit/system/code_page.h"
#include "kit/text/face_registry.h"

namespace kit {

namespace {

// A glyph as drawn: coverage of the glyph body and of its edge, both w x h, placed relative to
// the pen (left) and to the top of the cell (top). Without an edge `edge` is empty.
struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Whole pixels, rounded from FreeType's 26.6 advance and widened by bolding; zero for control
    // characters.
    int advance = 0;
    // Row-major coverage 0..255, already padded by the edge size on every side, so `left` and
    // `top` include that padding.
    std::vector<uint8_t> body;
    std::vector<uint8_t> edge;
};

// Glyphs kept per font before its cache starts afresh (a text of many distinct characters at
// one size stays bounded).
constexpr size_t kMaxGlyphsPerFont = 4096;
// Composed strings kept per font before that cache starts afresh, by count and by the bytes of
// their pixels (long lines take far more than single characters).
constexpr size_t kMaxRunsPerFont = 1024;
// 16 MiB, counted as pixel count times pixel element size for each run when it is kept.
constexpr size_t kMaxRunBytesPerFont = size_t(16) << 20;

// What a composed string is kept by: its text and both colours. A draw looks its string up
// through a RunKeyView of its own arguments, so a string found in the cache costs no copy of
// its text (text is drawn every frame).
struct RunKey {
    // The owned copy of the text, made only when a missed string is inserted.
    std::string text;
    Colour colour = 0;
    Colour edge_colour = 0;
};

struct RunKeyView {
    std::string_view text;
    Colour colour = 0;
    Colour edge_colour = 0;
    RunKeyView(std::string_view text, Colour colour, Colour edge_colour)
        : text(text), colour(colour), edge_colour(edge_colour) {}
    // Implicit, so that kept keys hash and compare through the same functions as views.
    RunKeyView(const RunKey& key)
        : text(key.text), colour(key.colour), edge_colour(key.edge_colour) {}
};

// `is_transparent` on both the hash and the equality lets `runs.find` take a RunKeyView, and kept
// RunKeys reach the same operators through RunKeyView's implicit constructor.
struct RunKeyHash {
    using is_transparent = void;
    size_t operator()(const RunKeyView& key) const {
        // The colours mixed (a multiplication spreads them over every bit) into the text's hash.
        const uint64_t colours = (uint64_t(key.colour) << 32) | key.edge_colour;
        // Both colours go into one 64-bit value, the edge colour in the low half, so swapping the
        // two colours changes the hash.
        const uint64_t mixed = (colours + 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
        // The shift folds high bits down, so they still count where size_t is narrower than 64
        // bits.
        return std::hash<std::string_view>{}(key.text) ^ size_t(mixed ^ (mixed >> 31));
    }
};

struct RunKeyEqual {
    using is_transparent = void;
    bool operator()(const RunKeyView& a, const RunKeyView& b) const {
        // The colours are compared first because they are cheaper than the text.
        return a.colour == b.colour && a.edge_colour == b.edge_colour && a.text == b.text;
    }
};

// FreeType reads a memory face from the caller's buffer, so the bytes are held here as long as the
// face is. A null `face` records a failed open, so it is not retried.
struct OpenFace {
    std::shared_ptr<const FontFileBytes> bytes;
    FT_Face face = nullptr;
};

// C0 controls and DEL; Render gives them an empty glyph with no advance.
bool IsControlCharacter(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

// The edge of a glyph: its coverage spread over a disc of radius `size`.
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& body, int width, int height, int size) {
    // Each covered pixel raises every pixel within the disc to its own coverage (the maximum, not
    // the sum). The `+ size` makes the disc rounder: radius 1 takes the whole 3x3 square, and
    // radius 2 takes (2,1) (5 <= 6) but not (2,2) (8).
    std::vector<uint8_t> edge(body.size(), 0);
    std::vector<std::pair<int, int>> offsets;
    for (int dy = -size; dy <= size; ++dy)
        for (int dx = -size; dx <= size; ++dx)
            if (dx * dx + dy * dy <= size * size + size) offsets.emplace_back(dx, dy);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t value = body[size_t(y) * width + x];
            // Empty pixels are skipped, so the cost follows the covered area.
            if (value == 0) continue;
            for (auto [dx, dy] : offsets) {
                const int tx = x + dx, ty = y + dy;
                // Spreading that would leave the padded glyph is cut off.
                if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                uint8_t& target = edge[size_t(ty) * width + tx];
                target = std::max(target, value);
            }
        }
    }
    return edge;
}

}  // namespace

struct FontSystem::Run {
    // Of width 0 when the string has nothing to draw. Its pixels move into `image` when the
    // string is first drawn.
    Bitmap bitmap;
    int origin_x = 0;  // where the string's top-left corner lies in the bitmap
    int origin_y = 0;
    // The renderer's image of the string, kept while the string is: a frame that draws the
    // same string draws the same image (and a recorded frame sees it unchanged).
    OwnedImage image;
};

// Holds a font's clamped spec, its faces opened at its own size, and its glyph and run caches.
// `edge` is the edge size in pixels only for edge types, and `bold` is set for thickness 7 and up.
struct FontSystem::Font {
    FontSpec spec;
    bool anti_aliased = true;
    int edge = 0;
    bool bold = false;
    bool usable = false;
    int baseline = 0;
    FaceSource primary;
    // Every face this font has opened, failed ones included. Faces are per font because each
    // carries the font's pixel size.
    std::map<FaceSource, OpenFace> faces;
    std::unordered_map<char32_t, Glyph> glyphs;
    // Strings composed with this font, by text and colours: text is drawn again every frame,
    // mostly the same pieces in the same colours (see ComposedRun).
    std::unordered_map<RunKey, FontSystem::Run, RunKeyHash, RunKeyEqual> runs;
    // The pixel bytes of the kept runs, each counted when it was inserted; reset together with
    // `runs`.
    size_t run_bytes = 0;
};

struct FontSystem::Impl {
    FT_Library library = nullptr;
    // Fonts by handle. Handles start at 1 and wrap back to 1 before reaching 0x7FFFFFFF.
    std::map<int, std::unique_ptr<Font>> fonts;
    int next_handle = 1;

    // Faces are closed before the library while their byte buffers still exist.
    ~Impl() {
        for (auto& [handle, font] : fonts) CloseFaces(*font);
        if (library) FT_Done_FreeType(library);
    }

    // FT_Done_Face runs before clear() drops the shared byte buffers that the faces read from.
    static void CloseFaces(Font& font) {
        for (auto& [source, open] : font.faces)
            if (open.face) FT_Done_Face(open.face);
        font.faces.clear();
    }

    // Opens a source at most once per font. The size is set at open, so every face a font uses,
    // fallbacks included, draws at the font's size.
    FT_Face OpenSource(FaceRegistry& registry, Font& font, const FaceSource& source) {
        auto found = font.faces.find(source);
        if (found != font.faces.end()) return found->second.face;
        OpenFace open;
        open.bytes = registry.FileBytes(source.path);
        if (open.bytes && library &&
            FT_New_Memory_Face(library, open.bytes->data(),
                               static_cast<FT_Long>(open.bytes->size()), source.index,
                               &open.face) == 0) {
            SetSize(open.face, font.spec.size);
        } else {
            open.face = nullptr;
        }
        FT_Face face = open.face;
        font.faces.emplace(source, std::move(open));
        return face;
    }

    // Scalable faces take the pixel height (width 0 means the same as height). Bitmap faces take
    // the strike of nearest height, the first one on a tie. For strikes 12, 16 and 24 asked for
    // 14, 12 and 16 are both 2 away, so 12 is kept. Faces with no strikes are left unsized.
    static void SetSize(FT_Face face, int size) {
        if (FT_IS_SCALABLE(face)) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
            return;
        }
        // Bitmap faces: the strike whose height is nearest.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (std::abs(face->available_sizes[i].height - size) <
                std::abs(face->available_sizes[best].height - size))
                best = i;
        if (face->num_fixed_sizes > 0) FT_Select_Size(face, best);
    }

    // FreeType's descender is negative, so `descent` is positive. For ascender 880, descender -120
    // and size 20, the baseline is round(20 * 880 / 1000) = 18 pixels below the cell top. Faces
    // that give no metrics use four fifths of the size.
    static int Baseline(FT_Face face, int size) {
        if (FT_IS_SCALABLE(face)) {
            const double ascent = face->ascender;
            const double descent = -face->descender;
            if (ascent + descent <= 0) return size * 4 / 5;
            return static_cast<int>(std::lround(size * ascent / (ascent + descent)));
        }
        // A bitmap strike's ascender, converted from 26.6 by truncation.
        return static_cast<int>(face->size->metrics.ascender >> 6);
    }

    // The face and glyph index that draw `c`: the font's own face, then the default faces, then
    // any installed face that has it; the own face's missing-glyph box when none has.
    std::pair<FT_Face, FT_UInt> Locate(FaceRegistry& registry, Font& font, char32_t c) {
        // Index 0 means that FreeType found no glyph for the character in that face.
        FT_Face primary = OpenSource(registry, font, font.primary);
        if (primary) {
            if (FT_UInt index = FT_Get_Char_Index(primary, c)) return {primary, index};
        }
        for (const FaceSource& source : registry.FallbackFaces()) {
            FT_Face face = OpenSource(registry, font, source);
            if (!face) continue;
            if (FT_UInt index = FT_Get_Char_Index(face, c)) return {face, index};
        }
        if (auto source = registry.FaceForCharacter(c)) {
            if (FT_Face face = OpenSource(registry, font, *source)) {
                if (FT_UInt index = FT_Get_Char_Index(face, c)) return {face, index};
            }
        }
        // Glyph 0 of the primary face, which Render loads like any other glyph. `primary` may be
        // null here, which Render treats as having no face.
        return {primary, 0};
    }

    Glyph Render(FaceRegistry& registry, Font& font, char32_t c) {
        Glyph glyph;
        if (IsControlCharacter(c)) return glyph;
        auto [face, index] = Locate(registry, font, c);
        // With no face at all, a blank glyph still advances half the size, so text keeps its
        // spacing.
        if (!face) {
            glyph.advance = font.spec.size / 2;
            return glyph;
        }
        // NO_BITMAP makes scalable faces draw outlines instead of embedded bitmaps. Light hinting
        // is used for anti-aliased fonts and mono hinting for plain ones. Bitmap-only faces load
        // with default flags.
        const FT_Int32 flags =
            FT_LOAD_NO_BITMAP | (font.anti_aliased ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
        if (FT_Load_Glyph(face, index, FT_IS_SCALABLE(face) ? flags : FT_LOAD_DEFAULT) != 0) {
            glyph.advance = font.spec.size / 2;
            return glyph;
        }
        FT_GlyphSlot slot = face->glyph;
        FT_Pos extra = 0;
        if (font.bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // 64 units is one pixel in 26.6, so the strength is size/16 pixels, at least 1: size
            // 32 gives 128, which is 2 pixels.
            extra = std::max<FT_Pos>(64, FT_Pos(font.spec.size) * 64 / 16);
            FT_Outline_EmboldenXY(&slot->outline, extra, extra);
        }
        // The advance grows by the same strength as the outline, and `+ 32 >> 6` rounds 26.6 to
        // the nearest pixel.
        glyph.advance = static_cast<int>((slot->advance.x + extra + 32) >> 6);
        // Bitmap slots already hold pixels. A failed render keeps the advance but draws nothing.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot,
                            font.anti_aliased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
            return glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int e = font.edge;
        const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        // Glyphs without pixels, such as a space, carry only their advance.
        if (w <= 0 || h <= 0) return glyph;
        glyph.width = w + 2 * e;
        glyph.height = h + 2 * e;
        glyph.left = slot->bitmap_left - e;
        // `bitmap_top` is the rise of the top row above the baseline. With baseline 18, bitmap_top
        // 14 and edge 2, top is 2.
        glyph.top = font.baseline - slot->bitmap_top - e;
        glyph.body.assign(size_t(glyph.width) * glyph.height, 0);
        for (int y = 0; y < h; ++y) {
            // Multiplying the signed pitch keeps rows correct for bitmaps stored bottom-up.
            const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
            uint8_t* out = glyph.body.data() + size_t(y + e) * glyph.width + e;
            for (int x = 0; x < w; ++x) {
                uint8_t value = 0;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    // One bit per pixel, most significant bit first.
                    value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    // Grey levels are scaled to 0..255, and the minimum of 2 levels keeps the
                    // divisor nonzero. Plain fonts threshold them at 128. Other pixel modes leave
                    // the pixel at zero.
                    const int levels = std::max(2, static_cast<int>(bitmap.num_grays));
                    value = static_cast<uint8_t>(row[x] * 255 / (levels - 1));
                    if (!font.anti_aliased) value = value >= 128 ? 255 : 0;
                }
                out[x] = value;
            }
        }
        if (e > 0) glyph.edge = Dilate(glyph.body, glyph.width, glyph.height, e);
        return glyph;
    }

    // At 4096 glyphs the whole cache is dropped before the new glyph goes in.
    const Glyph& GlyphOf(FaceRegistry& registry, Font& font, char32_t c) {
        auto found = font.glyphs.find(c);
        if (found != font.glyphs.end()) return found->second;
        if (font.glyphs.size() >= kMaxGlyphsPerFont) font.glyphs.clear();
        return font.glyphs.emplace(c, Render(registry, font, c)).first->second;
    }
};

namespace {
// Numbers the FontSystem instances from 1 upward.
uint64_t NextFontSystemSerial() {
    static uint64_t next = 0;
    return ++next;
}
}  // namespace

FontSystem::FontSystem()
    : registry_(std::make_unique<FaceRegistry>()),
      serial_(NextFontSystemSerial()),
      impl_(std::make_unique<Impl>()) {
    // Without a library, CreateFont refuses every font.
    if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
}

FontSystem::~FontSystem() = default;

bool FontSystem::RegisterPrivateFont(const std::string& path) {
    return registry_->RegisterPrivateFont(path);
}

bool FontSystem::RemovePrivateFont(const std::string& path) {
    return registry_->RemovePrivateFont(path);
}

bool FontSystem::IsFaceInstalled(const std::string& face) {
    return registry_->IsFaceInstalled(face);
}

// Returns kNoFont for a size out of range, an unknown type, no FreeType library, no resolvable
// face, or a primary face that does not open. Thickness and edge size are clamped in the stored
// spec, so GetFontSpec reports the clamped values.
int FontSystem::CreateFont(const FontSpec& spec) {
    if (spec.size < kMinFontSize || spec.size > kMaxFontSize) return kNoFont;
    if (spec.type != kFontPlain && spec.type != kFontPlainEdge && spec.type != kFontAntiAliased &&
        spec.type != kFontAntiAliasedEdge)
        return kNoFont;
    if (!impl_->library) return kNoFont;
    std::optional<FaceSource> source = registry_->Resolve(spec.face);
    if (!source) return kNoFont;
    auto font = std::make_unique<Font>();
    font->spec = spec;
    font->spec.thickness = std::clamp(spec.thickness, 1, 10);
    font->spec.edge_size = std::clamp(spec.edge_size, 0, kMaxEdgeSize);
    font->anti_aliased = IsAntiAliasedFontType(spec.type);
    font->edge = IsEdgeFontType(spec.type) ? font->spec.edge_size : 0;
    font->bold = font->spec.thickness >= 7;
    font->primary = *source;
    FT_Face face = impl_->OpenSource(*registry_, *font, font->primary);
    if (!face) return kNoFont;
    font->baseline = Impl::Baseline(face, spec.size);
    font->usable = true;
    // Keeps `next_handle++` from overflowing int.
    if (impl_->next_handle >= 0x7FFFFFFF) impl_->next_handle = 1;
    const int handle = impl_->next_handle++;
    impl_->fonts[handle] = std::move(font);
    return handle;
}

// Closing the faces first keeps FreeType from outliving the bytes; erasing the font then drops its
// glyphs and runs.
bool FontSystem::DeleteFont(int handle) {
    auto found = impl_->fonts.find(handle);
    if (found == impl_->fonts.end()) return false;
    Impl::CloseFaces(*found->second);
    impl_->fonts.erase(found);
    return true;
}

void FontSystem::DeleteAllFonts() {
    for (auto& [handle, font] : impl_->fonts) Impl::CloseFaces(*font);
    impl_->fonts.clear();
}

FontSystem::Font* FontSystem::Find(int handle) const {
    auto found = impl_->fonts.find(handle);
    return found == impl_->fonts.end() ? nullptr : found->second.get();
}

bool FontSystem::IsFontUsable(int handle) const {
    const Font* font = Find(handle);
    return font && font->usable;
}

int FontSystem::FontCount() const {
    return static_cast<int>(impl_->fonts.size());
}

bool FontSystem::GetFontSpec(int handle, FontSpec* spec) const {
    const Font* font = Find(handle);
    if (!font) return false;
    if (spec) *spec = font->spec;
    return true;
}

// Sums the advances and renders and caches glyphs as a side effect; -1 for an unknown handle. Each
// undecodable byte counts as one U+FFFD.
int FontSystem::StringWidth(int handle, std::string_view text) {
    Font* font = Find(handle);
    if (!font) return -1;
    int width = 0;
    for (size_t pos = 0; pos < text.size();) {
        int length = 1;
        const char32_t c = DecodeUtf8At(text, pos, &length);
        width += impl_->GlyphOf(*registry_, *font, c).advance;
        pos += static_cast<size_t>(length);
    }
    return width;
}

// The font's pixel size, not a height taken from face metrics.
int FontSystem::LineHeight(int handle) const {
    const Font* font = Find(handle);
    return font ? font->spec.size : -1;
}

// Places every glyph along the pen while growing a box relative to the pen start and the cell top,
// then blends the glyphs into that box. The box can start at negative x or y when an edge or a
// glyph's bearing reaches past the origin; `origin_x` and `origin_y` record that offset.
bool FontSystem::Compose(Font& font, std::string_view text, Colour colour, Colour edge_colour,
                         Run* run) {
    struct Placed {
        const Glyph* glyph;
        int x;
    };
    std::vector<Placed> placed;
    int pen = 0;
    int min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool any = false;
    for (size_t pos = 0; pos < text.size();) {
        int length = 1;
        const char32_t c = DecodeUtf8At(text, pos, &length);
        pos += static_cast<size_t>(length);
        const Glyph& glyph = impl_->GlyphOf(*registry_, font, c);
        // Glyphs without pixels still move the pen.
        if (glyph.width > 0 && glyph.height > 0) {
            const int x = pen + glyph.left;
            if (!any) {
                min_x = x, min_y = glyph.top, max_x = x + glyph.width,
                max_y = glyph.top + glyph.height;
                any = true;
            } else {
                min_x = std::min(min_x, x), min_y = std::min(min_y, glyph.top);
                max_x = std::max(max_x, x + glyph.width);
                max_y = std::max(max_y, glyph.top + glyph.height);
            }
            placed.push_back({&glyph, x});
        }
        pen += glyph.advance;
    }
    // Nothing visible, or too large for the renderer: false, and ComposedRun keeps an empty run.
    if (!any) return false;
    const int width = max_x - min_x, height = max_y - min_y;
    if (!IsAcceptableImageSize(width, height)) return false;
    std::vector<uint8_t> body(size_t(width) * height, 0), edge;
    if (font.edge > 0) edge.assign(body.size(), 0);
    for (const Placed& p : placed) {
        const Glyph& g = *p.glyph;
        for (int y = 0; y < g.height; ++y) {
            const size_t out = size_t(g.top - min_y + y) * width + (p.x - min_x);
            const size_t in = size_t(y) * g.width;
            for (int x = 0; x < g.width; ++x) {
                // Overlapping glyphs keep the larger coverage rather than adding up.
                body[out + x] = std::max(body[out + x], g.body[in + x]);
                if (!edge.empty()) edge[out + x] = std::max(edge[out + x], g.edge[in + x]);
            }
        }
    }
    // Colours are 0xRRGGBB; bits above 24 are ignored.
    const uint32_t gr = (colour >> 16) & 0xFF, gg = (colour >> 8) & 0xFF, gb = colour & 0xFF;
    const uint32_t er = (edge_colour >> 16) & 0xFF, eg = (edge_colour >> 8) & 0xFF,
                   eb = edge_colour & 0xFF;
    Bitmap& bitmap = run->bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.has_alpha = true;
    bitmap.pixels.assign(body.size(), 0);
    for (size_t i = 0; i < body.size(); ++i) {
        const uint32_t ga = body[i];
        // The edge shows only where the body leaves room: with body 255 the edge adds 0, and with
        // body 0 and edge 200 it adds 200.
        const uint32_t ea = edge.empty() ? 0 : MulDiv255(edge[i], 255 - ga);
        if (ga == 0 && ea == 0) continue;
        // The glyph over its edge, premultiplied.
        const uint32_t a = ga + ea;
        const uint32_t r = MulDiv255(gr, ga) + MulDiv255(er, ea);
        const uint32_t g = MulDiv255(gg, ga) + MulDiv255(eg, ea);
        const uint32_t b = MulDiv255(gb, ga) + MulDiv255(eb, ea);
        bitmap.pixels[i] = (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) |
                           (std::min(g, 255u) << 8) | std::min(b, 255u);
    }
    run->origin_x = -min_x;
    run->origin_y = -min_y;
    return true;
}

FontSystem::Run* FontSystem::ComposedRun(Font& font, std::string_view text, Colour colour,
                                         Colour edge_colour) {
    // A hit needs no copy of the text.
    auto found = font.runs.find(RunKeyView(text, colour, edge_colour));
    if (found == font.runs.end()) {
        Run run;
        // A string with nothing to draw is still kept, as an empty run, so it is not composed
        // again each frame.
        if (!Compose(font, text, colour, edge_colour, &run)) run = Run{};
        const size_t bytes = run.bitmap.pixels.size() * sizeof(run.bitmap.pixels[0]);
        // When either limit would be passed, every kept run is dropped, including their renderer
        // images.
        if (font.runs.size() >= kMaxRunsPerFont || font.run_bytes + bytes > kMaxRunBytesPerFont) {
            font.runs.clear();
            font.run_bytes = 0;
        }
        font.run_bytes += bytes;
        found =
            font.runs.emplace(RunKey{std::string(text), colour, edge_colour}, std::move(run)).first;
    }
    // Empty runs read as nothing to draw.
    return found->second.bitmap.width <= 0 ? nullptr : &found->second;
}

// The first draw moves the run's pixels into a renderer image and frees them; later draws reuse
// that image. If the image is no longer current and the pixels are gone, the run is composed
// again.
int FontSystem::RunImage(Font& font, std::string_view text, Colour colour, Colour edge_colour,
                         Run& run) {
    if (run.image.IsCurrent()) return run.image.get();
    // Made for a renderer that was replaced since: composed again for this one.
    if (run.bitmap.pixels.empty() && !Compose(font, text, colour, edge_colour, &run))
        return kNoImage;
    run.image.Reset(Gfx().AddKitBitmap(std::move(run.bitmap)));
    // A moved-from vector's state is unspecified, so clear() makes it empty for the check above,
    // and shrink_to_fit releases its memory.
    run.bitmap.pixels.clear();
    run.bitmap.pixels.shrink_to_fit();
    return run.image.get();
}

// -1 for an unknown handle, else 0 even when nothing is drawn. (x, y) is the pen start at the cell
// top, so the image goes `origin` further up and left.
int FontSystem::DrawString(int x, int y, std::string_view text, Colour colour, int handle,
                           Colour edge_colour) {
    Font* font = Find(handle);
    if (!font) return -1;
    Run* run = ComposedRun(*font, text, colour, edge_colour);
    if (!run) return 0;
    const int image = RunImage(*font, text, colour, edge_colour, *run);
    if (image == kNoImage) return 0;
    Gfx().DrawImage(x - run->origin_x, y - run->origin_y, image, true);
    return 0;
}

bool FontSystem::ComposedStringImage(int handle, std::string_view text, Colour colour,
                                     Colour edge_colour, StringImage* out) {
    *out = StringImage{};
    Font* font = Find(handle);
    if (!font) return false;
    Run* run = ComposedRun(*font, text, colour, edge_colour);
    if (!run) return true;
    out->image = RunImage(*font, text, colour, edge_colour, *run);
    out->origin_x = run->origin_x;
    out->origin_y = run->origin_y;
    return true;
}

// For blank text, `run` and `image` are left as the caller set them.
bool FontSystem::DrawnRun(int handle, std::string_view text, Colour colour, Colour edge_colour,
                          const Run** run, int* image) {
    Font* font = Find(handle);
    if (!font) return false;
    Run* composed = ComposedRun(*font, text, colour, edge_colour);
    if (!composed) return true;
    *run = composed;
    *image = RunImage(*font, text, colour, edge_colour, *composed);
    return true;
}

int FontSystem::DrawStringScaled(double x, double y, double scale_x, double scale_y,
                                 std::string_view text, Colour colour, int handle,
                                 Colour edge_colour) {
    const Run* run = nullptr;
    int image = kNoImage;
    if (!DrawnRun(handle, text, colour, edge_colour, &run, &image)) return -1;
    if (image == kNoImage) return 0;
    const int w = run->bitmap.width, h = run->bitmap.height;
    // The box is scaled around (x, y): with origin_x 2, width 50, scale 2 and x 100, it spans 96
    // to 196.
    Gfx().DrawImageStretchedF(x - run->origin_x * scale_x, y - run->origin_y * scale_y,
                              x + (w - run->origin_x) * scale_x, y + (h - run->origin_y) * scale_y,
                              image, true);
    return 0;
}

int FontSystem::DrawStringRotated(double x, double y, double scale_x, double scale_y, double angle,
                                  std::string_view text, Colour colour, int handle,
                                  Colour edge_colour) {
    const Run* run = nullptr;
    int image = kNoImage;
    if (!DrawnRun(handle, text, colour, edge_colour, &run, &image)) return -1;
    if (image == kNoImage) return 0;
    const double ox = run->origin_x, oy = run->origin_y;
    // The run's origin inside its image is passed along with the point, scales and angle.
    Gfx().DrawImageRotatedAbout(x, y, ox, oy, scale_x, scale_y, angle, image, true);
    return 0;
}

namespace {
// Never destroyed, like the renderer: the game state may release fonts while the process ends.
std::unique_ptr<FontSystem>& FontSystemSlot() {
    static auto* fonts = new std::unique_ptr<FontSystem>();
    return *fonts;
}
}  // namespace

// Made on first use.
FontSystem& Fonts() {
    auto& slot = FontSystemSlot();
    if (!slot) slot = std::make_unique<FontSystem>();
    return *slot;
}

// The old instance goes with its fonts and its registry, so private fonts registered with it must
// be registered again.
void ResetFonts() {
    FontSystemSlot() = std::make_unique<FontSystem>();
}

// Length from the lead byte alone, without checking continuation bytes, and cut to the bytes left;
// 0 at or past the end. Invalid UTF-8 lead bytes count as 1. Other code pages give 2 for their
// lead bytes.
int CharacterByteLength(std::string_view text, size_t pos, int code_page) {
    if (pos >= text.size()) return 0;
    const uint8_t lead = static_cast<uint8_t>(text[pos]);
    int length = 1;
    if (code_page == kUtf8CodePage) {
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
    } else if (IsLeadByte(code_page, lead)) {
        length = 2;
    }
    return static_cast<int>(std::min<size_t>(size_t(length), text.size() - pos));
}

char32_t DecodeUtf8At(std::string_view text, size_t pos, int* length) {
    *length = 1;
    // Every failure returns U+FFFD with length 1, so decoding picks up again at the next byte.
    if (pos >= text.size()) return 0xFFFD;
    const uint8_t lead = static_cast<uint8_t>(text[pos]);
    if (lead < 0x80) return lead;
    int count = 0;
    char32_t value = 0;
    // Lead bytes C0 and C1 are excluded here, since they only begin overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        count = 1, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        count = 2, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        count = 3, value = lead & 0x07;
    else
        return 0xFFFD;
    // The last continuation byte, at pos + count, must lie inside the text.
    if (pos + count >= text.size()) return 0xFFFD;
    for (int i = 1; i <= count; ++i) {
        const uint8_t next = static_cast<uint8_t>(text[pos + i]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    if ((count == 2 && value < 0x800) || (count == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    *length = count + 1;
    return value;
}

}  // namespace kit
