#pragma once

// Fonts: handles by face, size, thickness, edge and anti-aliasing, measuring and drawing UTF-8
// strings with them into the renderer's drawing target (kit/gfx), and the registry of the
// game's private font files.
//
// Font handles are int32; a created handle is 1 or more, and -1 means failure (callers treat
// any value of 0 or below as failure). A font is drawn in the face that the registry resolves
// (face_registry.h); a character that face lacks is taken from the default faces, so no
// character is lost.
//
// Metrics: the size is the height of the character cell in pixels. A string drawn at (x, y) has
// its cell's top at y; the baseline lies at the same fraction of the cell as the face's ascent
// of its ascent plus descent. The width of a string is the sum of its characters' advances
// (whole pixels, no kerning). An edge is drawn around the glyphs and takes no room: it does not
// change a string's width or position.
//
// Everything here runs on the main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kit/gfx/pixel.h"

namespace kit {

class FaceRegistry;

constexpr int kNoFont = -1;

// Font types as the runtime passes them.
enum FontType : int {
    kFontPlain = 0,             // two-level glyphs
    kFontPlainEdge = 1,         // two-level glyphs with an edge
    kFontAntiAliased = 34,      // anti-aliased glyphs
    kFontAntiAliasedEdge = 35,  // anti-aliased glyphs with an edge
};

inline bool IsEdgeFontType(int type) {
    return type == kFontPlainEdge || type == kFontAntiAliasedEdge;
}
inline bool IsAntiAliasedFontType(int type) {
    return type == kFontAntiAliased || type == kFontAntiAliasedEdge;
}

// Sizes a font may have.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 1024;
constexpr int kMaxEdgeSize = 9;

struct FontSpec {
    std::string face;
    int size = 16;
    int thickness = 5;  // 1..10; 7 and up are drawn bold
    int type = kFontAntiAliased;
    int edge_size = 0;  // 0..9, used by the edge types
};

class FontSystem {
  public:
    FontSystem();
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    FaceRegistry& Registry() { return *registry_; }

    // --- Faces ----------------------------------------------------------------------------
    bool RegisterPrivateFont(const std::string& path);
    bool RemovePrivateFont(const std::string& path);
    bool IsFaceInstalled(const std::string& face);

    // --- Handles --------------------------------------------------------------------------
    // A font of the requested kind; -1 when the size lies outside kMinFontSize..kMaxFontSize, the
    // type is unknown or no usable face exists. A face that is not installed gives a font of the
    // default face. Thickness is clamped to 1..10 and the edge size to 0..9.
    int CreateFont(const FontSpec& spec);
    bool DeleteFont(int handle);
    void DeleteAllFonts();
    // Whether a handle can draw glyphs (it exists and its face could be opened).
    bool IsFontUsable(int handle) const;
    int FontCount() const;
    // The request a handle was made with (the face as asked); false for an unknown handle.
    bool GetFontSpec(int handle, FontSpec* spec) const;

    // --- Measuring ------------------------------------------------------------------------
    // Width in pixels of `text` (UTF-8); -1 for an unknown handle.
    int StringWidth(int handle, std::string_view text);
    // Cell height of the font (its size); -1 for an unknown handle.
    int LineHeight(int handle) const;

    // --- Drawing into the drawing target of Gfx() -----------------------------------------
    // All return 0, or -1 for an unknown handle. The drawing target's blend mode and sampling
    // apply. Colours are 0xRRGGBB; the edge colour is used by edge fonts.
    int DrawString(int x, int y, std::string_view text, Colour colour, int handle,
                   Colour edge_colour);
    // At a fractional position, stretched by (scale_x, scale_y) from (x, y).
    int DrawStringScaled(double x, double y, double scale_x, double scale_y, std::string_view text,
                         Colour colour, int handle, Colour edge_colour);
    // Stretched by (scale_x, scale_y) and turned by `angle` radians (clockwise on screen) about
    // the string's top-left corner, which lands on (x, y).
    int DrawStringRotated(double x, double y, double scale_x, double scale_y, double angle,
                          std::string_view text, Colour colour, int handle, Colour edge_colour);

    // The image DrawString draws for `text`, and where the string's top-left corner lies in it:
    // DrawString(x, y, ...) draws `image` with its top-left corner at (x - origin_x,
    // y - origin_y). The image belongs to the font system and may be deleted at any later call;
    // a caller keeps its pixels, not the handle.
    struct StringImage {
        int image = -1;
        int origin_x = 0;
        int origin_y = 0;
    };
    // False for an unknown handle; true with image -1 when the string draws nothing.
    bool ComposedStringImage(int handle, std::string_view text, Colour colour, Colour edge_colour,
                             StringImage* out);
    // Different for every font system made in the process: a handle names a font only in the
    // font system of the serial it was made under.
    uint64_t Serial() const { return serial_; }

  private:
    struct Font;
    struct Run;
    Font* Find(int handle) const;
    bool Compose(Font& font, std::string_view text, Colour colour, Colour edge_colour, Run* run);
    // The string composed, from the font's cache when it was composed before in these colours;
    // null when it has nothing to draw.
    Run* ComposedRun(Font& font, std::string_view text, Colour colour, Colour edge_colour);
    // The renderer's image of a composed string, made at its first draw; kNoImage when none can
    // be made.
    int RunImage(Font& font, std::string_view text, Colour colour, Colour edge_colour, Run& run);
    // The composed string of `text` in the font of `handle` and its image, for a draw: false
    // when there is no such font; `image` stays kNoImage when there is nothing to draw.
    bool DrawnRun(int handle, std::string_view text, Colour colour, Colour edge_colour,
                  const Run** run, int* image);

    std::unique_ptr<FaceRegistry> registry_;
    uint64_t serial_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process-wide font system, made on first use.
FontSystem& Fonts();
// Replaces it with a fresh one: every handle and private font is forgotten.
void ResetFonts();

// Byte length of the character that starts at `pos` in `text` for a code page (65001 UTF-8;
// the double-byte code pages by their lead bytes; any other one byte). At least 1 and never
// past the end of the text; 0 only at or past the end.
int CharacterByteLength(std::string_view text, size_t pos, int code_page);

// The code point of the UTF-8 character at `pos` (U+FFFD for a malformed one) and its length.
char32_t DecodeUtf8At(std::string_view text, size_t pos, int* length);

}  // namespace kit
