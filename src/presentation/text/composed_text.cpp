#include "presentation/text/composed_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kit/gfx/bitmap.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "kit/text/fonts.h"
#include "presentation/fonts/font_cache.h"
#include "presentation/text/draw_text_internal.h"

namespace {

// Longer texts are walked: the overlap test looks at every pair of strings.
constexpr size_t kMaxPieces = 256;
// An image may hold this many times the pixels of its strings (the gaps between them are
// clear); strings spread wider are kept in an image each.
constexpr int64_t kMaxSpread = 4;
// The pixels where strings' boxes overlap that are looked at for a shared drawn pixel, at most,
// in multiples of the pixels of the strings.
constexpr int64_t kMaxCompared = 8;

// Everything besides the place that decides the text's pixels.
struct TextKey {
    std::string text;
    TextEnvironment env;
    std::vector<uint32_t> colours;
    uint64_t font_system = 0;

    bool operator==(const TextKey&) const = default;
};

// The key of the text as it stands, when the text stands shown whole and waits for nothing.
bool StillKey(const TextRenderer& r, TextKey& key) {
    if (r.SourceText.empty() || r.SourceText != r.PreparedText || r.WorkingText.empty() ||
        r.ColorTableDirty || r.KeyWaiting || r.WaitTicks != 0 ||
        std::trunc(r.ShownCount) < double(r.WorkingText.size()))
        return false;
    key.text = r.SourceText;
    key.env = ReadTextEnvironment();
    // Read only by inline images, which are never composed.
    key.env.frame_counter = 0;
    key.colours = r.ColorTable;
    key.font_system = kit::Fonts().Serial();
    return true;
}

bool SameAsKey(const TextRenderer& r, const TextKey& key) {
    if (r.SourceText != key.text || r.SourceText != r.PreparedText || r.WorkingText.empty() ||
        r.ColorTableDirty || r.KeyWaiting || r.WaitTicks != 0 ||
        std::trunc(r.ShownCount) < double(r.WorkingText.size()) || r.ColorTable != key.colours ||
        kit::Fonts().Serial() != key.font_system)
        return false;
    TextEnvironment env = ReadTextEnvironment();
    env.frame_counter = 0;
    return env == key.env;
}

bool IsWhole(float v) {
    return std::trunc(v) == v;
}

// A string of the text with its pixels, placed in window pixels.
struct PlacedPiece {
    kit::PixelRows rows;
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool alone = true;  // no other string's box overlaps this one's

    const uint32_t* Row(int64_t y) const {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(rows.pixels) +
                                                 (y - y1) * rows.stride_bytes);
    }
};

bool BoxesMeet(const PlacedPiece& a, const PlacedPiece& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// Whether two strings have a pixel that neither leaves clear: only there does the order they
// are drawn in decide the pixel. Strings are drawn from premultiplied pixels, clear ones 0.
bool InkMeets(const PlacedPiece& a, const PlacedPiece& b) {
    const int64_t x1 = std::max(a.x1, b.x1), x2 = std::min(a.x2, b.x2);
    const int64_t y1 = std::max(a.y1, b.y1), y2 = std::min(a.y2, b.y2);
    for (int64_t y = y1; y < y2; ++y) {
        const uint32_t* ra = a.Row(y) + (x1 - a.x1);
        const uint32_t* rb = b.Row(y) + (x1 - b.x1);
        for (int64_t x = 0; x < x2 - x1; ++x)
            if (ra[x] != 0 && rb[x] != 0) return true;
    }
    return false;
}

}  // namespace

struct ComposedText::State {
    // One of the images the kept text is drawn from, and where it was drawn.
    struct KeptImage {
        kit::OwnedImage image;
        int32_t x = 0, y = 0;
    };

    // The last text that could not be kept, walked until it changes.
    TextKey refused;
    bool has_refused = false;
    // The kept images, drawn in order (none for a text that draws nothing), and what they were
    // made from.
    TextKey kept;
    bool has_kept = false;
    std::vector<KeptImage> images;
    float origin_x = 0, origin_y = 0;
    std::vector<TextFontUse> fonts;
    bool drew_kept = false;
    // The copy of the text that the walks go over; none while the text is drawn from its
    // images.
    std::unique_ptr<TextRenderer> walked;

    // The text to walk, at the origin: a copy of `text` with the images it found missing
    // while the text stays the same (so each is reported once).
    TextRenderer& WalkedCopy(const TextRenderer& text, float at_x, float at_y) {
        if (!walked) {
            walked = std::make_unique<TextRenderer>(text);
            walked->OriginX = at_x;
            walked->OriginY = at_y;
            return *walked;
        }
        TextRenderer& copy = *walked;
        std::set<std::string> failed;
        const bool same_text =
            copy.SourceText == text.SourceText && copy.PreparedText == text.PreparedText;
        if (same_text) failed.swap(copy.FailedImages);
        copy = text;
        if (same_text) copy.FailedImages.merge(failed);
        copy.OriginX = at_x;
        copy.OriginY = at_y;
        return copy;
    }

    // How far the images move for the origin (ox, oy); false when they cannot follow it.
    bool ShiftFor(float ox, float oy, int64_t& dx, int64_t& dy) const {
        dx = dy = 0;
        if (ox == origin_x && oy == origin_y) return true;
        // A string lands at the origin plus whole pixels, truncated: only a whole origin moves
        // every string by the same amount.
        if (!IsWhole(ox) || !IsWhole(oy) || !IsWhole(origin_x) || !IsWhole(origin_y)) return false;
        const double fx = double(ox) - origin_x, fy = double(oy) - origin_y;
        if (std::abs(fx) > 1e9 || std::abs(fy) > 1e9) return false;
        dx = int64_t(fx), dy = int64_t(fy);
        return true;
    }

    // Draws the kept images for the origin (ox, oy); false when they cannot be drawn there.
    bool DrawKept(float ox, float oy) const {
        if (images.empty()) return true;  // a text that draws nothing
        int64_t dx = 0, dy = 0;
        if (!ShiftFor(ox, oy, dx, dy)) return false;
        for (const KeptImage& kept_image : images)
            if (!kept_image.image.IsCurrent()) return false;
        kit::Graphics& gfx = kit::Gfx();
        for (const KeptImage& kept_image : images)
            gfx.DrawImage(int32_t(kept_image.x + dx), int32_t(kept_image.y + dy),
                          kept_image.image.get(), true);
        return true;
    }

    bool FontsCurrent() const {
        return std::all_of(fonts.begin(), fonts.end(), [](const TextFontUse& f) {
            return CachedFontHandle(f.slot, f.size, f.edge_width, f.mode) == f.handle;
        });
    }

    // One image of the strings `members` of `pieces`, or none when it cannot be made.
    static kit::OwnedImage Merged(const std::vector<PlacedPiece>& pieces,
                                  const std::vector<size_t>& members, int64_t x1, int64_t y1,
                                  int64_t x2, int64_t y2) {
        kit::Bitmap bitmap;
        bitmap.width = int(x2 - x1);
        bitmap.height = int(y2 - y1);
        bitmap.has_alpha = true;
        bitmap.pixels.assign(size_t(bitmap.width) * size_t(bitmap.height), 0);
        for (size_t i : members) {
            const PlacedPiece& piece = pieces[i];
            // Or-ed where boxes overlap: strings of one image share no pixel that both draw, so
            // each pixel takes the one string's that draws it, or stays clear.
            for (int64_t y = piece.y1; y < piece.y2; ++y) {
                const uint32_t* from = piece.Row(y);
                uint32_t* to =
                    &bitmap.pixels[size_t(y - y1) * size_t(bitmap.width) + size_t(piece.x1 - x1)];
                if (piece.alone) {
                    std::memcpy(to, from, size_t(piece.rows.width) * sizeof(uint32_t));
                    continue;
                }
                for (int x = 0; x < piece.rows.width; ++x) to[x] |= from[x];
            }
        }
        return kit::OwnedImage(kit::Gfx().AddKitWholeBitmap(std::move(bitmap)));
    }

    // Copies the strings of the text into as few images as keep their pixels; false when they
    // cannot be kept. Strings that share a drawn pixel go to images drawn one after the other in
    // the strings' order; the others are free to share an image, since a clear pixel leaves
    // the target as it was in every blend.
    bool Compose(TextRenderer& r, const TextKey& key) {
        std::vector<TextPiece> collected;
        std::vector<TextFontUse> used;
        if (!CollectTextPieces(r, collected, used) || collected.size() > kMaxPieces) return false;
        kit::Graphics& gfx = kit::Gfx();
        std::vector<PlacedPiece> pieces;
        int64_t pieces_area = 0;
        for (const TextPiece& piece : collected) {
            PlacedPiece placed;
            placed.rows = gfx.Pixels(piece.image);
            if (!placed.rows.pixels) return false;
            placed.x1 = piece.x, placed.y1 = piece.y;
            placed.x2 = int64_t(piece.x) + placed.rows.width;
            placed.y2 = int64_t(piece.y) + placed.rows.height;
            pieces.push_back(placed);
            pieces_area += int64_t(placed.rows.width) * placed.rows.height;
        }
        // Each string's layer: one past the highest layer of an earlier string it shares a
        // drawn pixel with. Strings heaped on each other are walked instead: the pixels looked
        // at stay within a few times those of the strings.
        std::vector<size_t> layer_of(pieces.size(), 0);
        size_t layers = pieces.empty() ? 0 : 1;
        int64_t compared = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (!BoxesMeet(pieces[i], pieces[j])) continue;
                pieces[i].alone = pieces[j].alone = false;
                if (layer_of[j] + 1 <= layer_of[i]) continue;
                compared +=
                    (std::min(pieces[i].x2, pieces[j].x2) - std::max(pieces[i].x1, pieces[j].x1)) *
                    (std::min(pieces[i].y2, pieces[j].y2) - std::max(pieces[i].y1, pieces[j].y1));
                if (compared > kMaxCompared * pieces_area) return false;
                if (InkMeets(pieces[i], pieces[j])) layer_of[i] = layer_of[j] + 1;
            }
            layers = std::max(layers, layer_of[i] + 1);
        }
        std::vector<KeptImage> made;
        for (size_t layer = 0; layer < layers; ++layer) {
            std::vector<size_t> members;
            int64_t area = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (layer_of[i] != layer) continue;
                const PlacedPiece& p = pieces[i];
                if (members.empty()) {
                    x1 = p.x1, y1 = p.y1, x2 = p.x2, y2 = p.y2;
                } else {
                    x1 = std::min(x1, p.x1), y1 = std::min(y1, p.y1);
                    x2 = std::max(x2, p.x2), y2 = std::max(y2, p.y2);
                }
                members.push_back(i);
                area += int64_t(p.rows.width) * p.rows.height;
            }
            const int64_t width = x2 - x1, height = y2 - y1;
            if (kit::IsAcceptableImageSize(width, height) && width * height <= kMaxSpread * area) {
                made.push_back({Merged(pieces, members, x1, y1, x2, y2), int32_t(x1), int32_t(y1)});
                if (!made.back().image.has_image()) return false;
                continue;
            }
            // Spread too thin for one image: an image of each string of the layer.
            for (size_t i : members) {
                const PlacedPiece& p = pieces[i];
                made.push_back(
                    {Merged(pieces, {i}, p.x1, p.y1, p.x2, p.y2), int32_t(p.x1), int32_t(p.y1)});
                if (!made.back().image.has_image()) return false;
            }
        }
        images = std::move(made);
        kept = key;
        has_kept = true;
        origin_x = r.OriginX;
        origin_y = r.OriginY;
        fonts = std::move(used);
        return true;
    }
};

ComposedText::ComposedText() : state_(std::make_unique<State>()) {}
ComposedText::~ComposedText() = default;
ComposedText::ComposedText(ComposedText&&) noexcept = default;
ComposedText& ComposedText::operator=(ComposedText&&) noexcept = default;

bool ComposedText::DrewKept() const {
    return state_->drew_kept;
}

void ComposedText::Draw(const TextRenderer& r, float origin_x, float origin_y, double angle,
                        double scale_x, double scale_y) {
    State& s = *state_;
    s.drew_kept = false;
    if (angle != 0.0 || scale_x != 1.0 || scale_y != 1.0) {
        DrawText(s.WalkedCopy(r, origin_x, origin_y), true, angle, scale_x, scale_y);
        return;
    }
    if (s.has_kept && SameAsKey(r, s.kept) && s.FontsCurrent() && s.DrawKept(origin_x, origin_y)) {
        s.drew_kept = true;
        return;
    }
    s.has_kept = false;
    s.images.clear();
    // A text standing shown whole is composed at once, so that a frame that stands still from
    // then on repeats the one before; a text that cannot be kept is walked until it changes.
    TextRenderer& walked = s.WalkedCopy(r, origin_x, origin_y);
    TextKey key;
    if (StillKey(r, key) && !(s.has_refused && key == s.refused)) {
        if (s.Compose(walked, key) && s.DrawKept(origin_x, origin_y)) {
            s.drew_kept = true;
            // A kept text draws nothing but strings (no image to report missing).
            s.walked.reset();
            return;
        }
        s.has_kept = false;
        s.images.clear();
        s.refused = std::move(key);
        s.has_refused = true;
    }
    DrawText(walked, true);
}
