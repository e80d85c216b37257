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
// The image may hold this many times the pixels of its strings (the gaps between them are
// clear); a text spread wider is walked.
constexpr int64_t kMaxSpread = 4;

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

}  // namespace

struct ComposedText::State {
    // The last text that could not be one image, walked until it changes.
    TextKey refused;
    bool has_refused = false;
    // The kept image (none for a text that draws nothing) and what it was made from.
    TextKey kept;
    bool has_kept = false;
    kit::OwnedImage image;
    int32_t x = 0, y = 0;  // where the image was drawn
    float origin_x = 0, origin_y = 0;
    std::vector<TextFontUse> fonts;
    bool drew_kept = false;
    // The copy of the text that the walks go over; none while the text is drawn from its
    // image.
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

    // Where the image goes for the origin (ox, oy); false when it cannot go there.
    bool PlaceFor(float ox, float oy, int32_t& at_x, int32_t& at_y) const {
        if (ox == origin_x && oy == origin_y) {
            at_x = x, at_y = y;
            return true;
        }
        // A string lands at the origin plus whole pixels, truncated: only a whole origin moves
        // every string by the same amount.
        if (!IsWhole(ox) || !IsWhole(oy) || !IsWhole(origin_x) || !IsWhole(origin_y)) return false;
        const double dx = double(ox) - origin_x, dy = double(oy) - origin_y;
        if (std::abs(dx) > 1e9 || std::abs(dy) > 1e9) return false;
        at_x = int32_t(x + int64_t(dx)), at_y = int32_t(y + int64_t(dy));
        return true;
    }

    bool FontsCurrent() const {
        return std::all_of(fonts.begin(), fonts.end(), [](const TextFontUse& f) {
            return CachedFontHandle(f.slot, f.size, f.edge_width, f.mode) == f.handle;
        });
    }

    // Copies the strings of the text into one image; false when they cannot be one.
    bool Compose(TextRenderer& r, const TextKey& key) {
        std::vector<TextPiece> pieces;
        std::vector<TextFontUse> used;
        if (!CollectTextPieces(r, pieces, used) || pieces.size() > kMaxPieces) return false;
        kit::Graphics& gfx = kit::Gfx();
        struct Box {
            int64_t x1, y1, x2, y2;
        };
        std::vector<Box> boxes;
        int64_t area = 0;
        Box all{};
        for (const TextPiece& piece : pieces) {
            int w = 0, h = 0;
            if (!gfx.GetImageSize(piece.image, &w, &h)) return false;
            const Box box{piece.x, piece.y, int64_t(piece.x) + w, int64_t(piece.y) + h};
            for (const Box& b : boxes)
                if (box.x1 < b.x2 && b.x1 < box.x2 && box.y1 < b.y2 && b.y1 < box.y2) return false;
            all = boxes.empty() ? box
                                : Box{std::min(all.x1, box.x1), std::min(all.y1, box.y1),
                                      std::max(all.x2, box.x2), std::max(all.y2, box.y2)};
            boxes.push_back(box);
            area += int64_t(w) * h;
        }
        kit::OwnedImage made;
        if (!pieces.empty()) {
            const int64_t width = all.x2 - all.x1, height = all.y2 - all.y1;
            if (!kit::IsAcceptableImageSize(width, height) || width * height > kMaxSpread * area)
                return false;
            kit::Bitmap bitmap;
            bitmap.width = int(width);
            bitmap.height = int(height);
            bitmap.has_alpha = true;
            bitmap.pixels.assign(size_t(width) * size_t(height), 0);
            for (const TextPiece& piece : pieces) {
                const kit::PixelRows rows = gfx.Pixels(piece.image);
                if (!rows.pixels) return false;
                const size_t dx = size_t(piece.x - all.x1), dy = size_t(piece.y - all.y1);
                const auto* row = reinterpret_cast<const uint8_t*>(rows.pixels);
                for (int y = 0; y < rows.height; ++y, row += rows.stride_bytes)
                    std::memcpy(&bitmap.pixels[(dy + size_t(y)) * size_t(width) + dx], row,
                                size_t(rows.width) * sizeof(uint32_t));
            }
            made.Reset(gfx.AddKitWholeBitmap(std::move(bitmap)));
            if (!made.has_image()) return false;
            x = int32_t(all.x1);
            y = int32_t(all.y1);
        }
        image = std::move(made);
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
    int32_t at_x = 0, at_y = 0;
    const auto draw_kept = [&] {
        if (!s.image.has_image()) return true;  // a text that draws nothing
        if (!s.image.IsCurrent() || !s.PlaceFor(origin_x, origin_y, at_x, at_y)) return false;
        kit::Gfx().DrawImage(at_x, at_y, s.image.get(), true);
        return true;
    };
    if (s.has_kept && SameAsKey(r, s.kept) && s.FontsCurrent() && draw_kept()) {
        s.drew_kept = true;
        return;
    }
    s.has_kept = false;
    s.image.Reset();
    // A text standing shown whole is composed at once, so that a frame that stands still from
    // then on repeats the one before; a text that cannot be one image is walked until it
    // changes.
    TextRenderer& walked = s.WalkedCopy(r, origin_x, origin_y);
    TextKey key;
    if (StillKey(r, key) && !(s.has_refused && key == s.refused)) {
        if (s.Compose(walked, key) && draw_kept()) {
            s.drew_kept = true;
            // A text made one image draws nothing but strings (no image to report missing).
            s.walked.reset();
            return;
        }
        s.has_kept = false;
        s.image.Reset();
        s.refused = std::move(key);
        s.has_refused = true;
    }
    DrawText(walked, true);
}
