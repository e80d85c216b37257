#pragma once

// The pixels of the screen mask: one level per screen pixel saying how much of what is drawn
// through the mask it holds back (0 lets everything through, 255 nothing), and the masked span
// that draws through it. While a span is open, the rows of the target the mask touches are
// kept as they were; closing the span blends each such pixel back toward its kept value by
// its level. So every draw call, whatever path it takes, is masked alike.

#include <cstdint>
#include <vector>

#include "kit/gfx/image_codec.h"

// A grey mask image: the level each pixel stamps (a white pixel lets drawing through, a black
// one holds it back) and whether it is white (left out by the stamp of mode 1).
struct MaskImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> levels;
    std::vector<uint8_t> white;
};

// A mask image from an image's pixels (premultiplied colours read over black).
MaskImage MaskImageFromPixels(const kit::PixelRows& pixels);

enum class MaskRow : uint8_t { kOpen = 0, kPartly = 1, kClosed = 2 };

struct MaskPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> levels;
    std::vector<MaskRow> rows;  // what each row's levels hold

    // A mask of the size, every level 0.
    void Resize(int width, int height);
    void Clear() { Resize(0, 0); }
    // Every level: 0 for a value of 0, 255 for any other value.
    void Fill(int32_t value);
    // The image with its top-left corner at (x, y): mode 0 stamps every pixel, mode 1 leaves
    // out the image's white pixels.
    void Stamp(const MaskImage& image, int x, int y, int mode);
    void UpdateRows(int first, int last);
};

// The kept rows of an open span.
struct MaskedSpan {
    bool open = false;
    int target = -1;
    std::vector<uint32_t> kept;
    std::vector<uint8_t> kept_rows;  // 1 where the row was kept
};

// Keeps the rows of `target` that the mask holds back anything of.
void OpenMaskedSpan(MaskedSpan& span, const MaskPixels& mask, int target);
// Blends the kept rows back by the mask levels and closes the span.
void CloseMaskedSpan(MaskedSpan& span, const MaskPixels& mask);
