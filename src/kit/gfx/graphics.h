#pragma once

// The software renderer: image handles, screens, the drawing target and the draw calls.
//
// Every image is an int32 handle; -1 means failure. Pixels are premultiplied a8r8g8b8. An image
// "with alpha" keeps an alpha channel; one without is opaque everywhere. Screens are images that
// can be drawn into; the back buffer is the screen the frame is drawn on and that Flip shows.
//
// Coordinates are drawing-screen pixels. Rectangles are half-open: (x1, y1)-(x2, y2) covers
// x1 <= x < x2 and y1 <= y < y2.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/gfx/draw_state.h"
#include "kit/gfx/image_codec.h"
#include "kit/gfx/pixel.h"

namespace kit {

constexpr int kNoImage = -1;

// Opacity 0..255 for each grey level of a mask pixel (the mean of its three colour channels).
using MaskLevels = std::array<uint8_t, 256>;

enum class DrawKind : uint8_t;
class ImageTable;
class ImageEntry;
class KeptRowStore;
class FrameCalls;
struct PixelStore;
struct DrawOp;
struct CallExtra;
struct MergedRuns;
struct ImageRef;
struct KeptRows;
struct KeptRowsKey;
struct SpanBlend;
struct PixelBox;
struct FrameRegion;
struct SourcePart;
class PixmanImage;

class Graphics {
  public:
    // Makes the back buffer of the drawing-screen size (opaque, cleared to black) and makes it
    // the drawing target.
    Graphics(int screen_width, int screen_height);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int ScreenWidth() const { return screen_width_; }
    int ScreenHeight() const { return screen_height_; }
    // Different for every renderer made in the process: a handle is only meaningful to the
    // renderer of the serial it was made under.
    uint64_t Serial() const { return serial_; }
    // How many images were deleted so far. While it and the serial stay, every handle that
    // named an image still names that image (its pixels may have changed).
    uint64_t DeletedImageCount() const;

    // --- Images ------------------------------------------------------------------------------
    // A blank image with alpha, fully transparent.
    int CreateImage(int width, int height);
    // An image from a PNG, JPEG or TIFF file held in memory; -1 when it cannot be decoded.
    int LoadImageFromMemory(std::span<const uint8_t> bytes);
    // An image from a file read through the file layer (a folder or an archive; "\" and "/"
    // both separate, any case); -1 when the file is missing or cannot be decoded.
    int LoadImage(const std::string& path);
    // Decodes a file image into an existing image in place, so that images derived from it
    // keep working and show the new pixels. Only for a loaded image (not a derived one or a
    // screen) whose size the new file keeps; false otherwise, leaving the image as it was.
    bool ReloadImageFromMemory(int handle, std::span<const uint8_t> bytes);
    int AddBitmap(Bitmap bitmap);
    // The same for an image the kit keeps for itself (a composed string): ImageCount leaves it
    // out, DeleteAllImages leaves it to its owner.
    int AddKitBitmap(Bitmap bitmap);
    // A kit image that is already a whole made of pieces (a text composed from its strings):
    // like AddKitBitmap, but a recorded frame never merges it into a run with the draws beside
    // it, and a plain alpha draw blends its pixels without keeping their blend factors. Each
    // such image is distinct and drawn once a frame: merging them copies them into run images
    // again, and kept factors double what a draw of them reads. The pixels are the same.
    int AddKitWholeBitmap(Bitmap bitmap);
    // A rectangle of another image as its own handle, sharing the parent's pixels. -1 when the
    // parent does not exist or the rectangle is empty or reaches outside it.
    int DeriveImage(int parent, int x, int y, int width, int height);
    // Deleting an image leaves images derived from it working. The back buffer cannot be
    // deleted; deleting the drawing target makes the back buffer the target again.
    bool DeleteImage(int handle);
    // Deletes every image and screen except the back buffer and the kit's own images.
    void DeleteAllImages();
    bool GetImageSize(int handle, int* width, int* height) const;
    // Image handles in use, derived images and screens included, the back buffer and the kit's
    // own images not.
    int ImageCount() const;
    // The pixels of an image, for captures, tests and PNG writing. pixels is null for an
    // unknown handle.
    PixelRows Pixels(int handle) const;

    // Tells the renderer that pixels of the image were written from outside (a movie frame),
    // so facts cached about them are checked again.
    void MarkImageChanged(int handle);
    // The pixels of an image for a filter that rewrites them in place (they are marked changed).
    // pixels is null for an unknown handle.
    WritablePixelRows EditPixels(int handle);

    // --- Screens and the drawing target -------------------------------------------------------
    // A screen of the given size: with alpha it starts transparent, without it starts black.
    int CreateScreen(int width, int height, bool with_alpha);
    int BackBuffer() const { return back_buffer_; }
    // Only screens (and the back buffer) can be targets; false leaves the target unchanged.
    bool SetDrawTarget(int handle);
    int DrawTarget() const { return target_; }
    // Clears the drawing target: transparent for a screen with alpha, black otherwise.
    void ClearTarget();
    // Shows the back buffer in the window (through the backend) and ends the frame. A back
    // buffer whose pixels did not change since it was last shown is not handed over again: the
    // window is told to show the frame it has (see Backend::ShowLastFrameAgain). After a recorded
    // frame that repeated the one before, the rows kept for repeated draws stay as the last
    // drawn frame left them.
    void Flip();
    // Counts the changes of the back buffer's pixels: two equal readings (of the same renderer)
    // mean that nothing was drawn on it between them.
    uint64_t BackBufferChanges() const;
    // Ends a frame: the rows kept for draws this frame did not repeat (the sampled rows of
    // turned draws, the opacity-scaled pixels of plain alpha draws) are dropped. Flip calls it;
    // code that draws frames without showing them calls it itself.
    void EndFrame();
    // The bytes held by the kept rows of repeated draws, and their limit (by default four
    // screens' worth of pixels, at least 32 MiB); lowering it drops the oldest at once. A frame
    // whose draws need more keeps what fits and draws the rest without keeping it.
    size_t KeptRowBytes() const;
    void SetKeptRowLimit(size_t bytes);

    // --- Recorded frames ------------------------------------------------------------------------
    // Between BeginRecordedFrame and FinishRecordedFrame the draw calls (and pixel passes) are
    // kept in a list instead of being drawn. Finishing compares the list with that of the
    // recorded frame before: when both are the same call for call, over images whose pixels did
    // not change, and nothing else wrote to the screens the calls draw on since, those screens
    // already hold this frame and nothing is drawn. Otherwise the calls are drawn in order,
    // exactly as they would have been at once. Whatever needs pixels in the meantime (reading a
    // screen a kept call draws on, editing or deleting all images) draws the calls kept so far
    // first, and the rest of that frame is drawn at once. Handles deleted while a kept call
    // names them stay usable to the frame until it finishes.
    void BeginRecordedFrame();
    // True when the frame was drawn, false when it repeated the recorded frame before.
    bool FinishRecordedFrame();
    // The bytes held by the images of merged runs: a recorded frame that is drawn draws a run of
    // the kit's own images (the characters of a line of text) that it drew before, on one target
    // with one draw state and not overlapping, as one image holding their pixels, which gives
    // the same pixels.
    size_t MergedRunBytes() const;
    // How many lists of image draws (DrawImages) recorded frames took whole from the frame
    // before, without making their calls one by one.
    uint64_t ImageListsTakenWhole() const { return lists_taken_whole_; }

    // A pass over the pixels of a screen that no draw call expresses (a tone, a flash, a
    // filter): `pass` rewrites the rows from `params` alone, and a recorded frame keeps it like
    // a draw call, by the function and its parameters. The rows are those of the whole image.
    // False for an unknown handle.
    using PixelPassParams = std::array<int32_t, 8>;
    using PixelPass = void (*)(const WritablePixelRows& rows, const PixelPassParams& params);
    // What a pass reads to write a pixel: that pixel alone (a tone, a flash), which lets a
    // recorded frame run it over only the part of the screen that changed, or also the pixels
    // beside it (a blur), whose frames are drawn whole.
    enum class PassReach { kOwnPixel, kNeighbours };
    bool RunPixelPass(int handle, PixelPass pass, const PixelPassParams& params,
                      PassReach reach = PassReach::kNeighbours);

    // --- Draw state -----------------------------------------------------------------------------
    // The parameter is clamped to 0..255.
    void SetBlendMode(BlendMode mode, int param) {
        state_.blend = mode;
        state_.blend_param = std::clamp(param, 0, 255);
    }
    void SetSampling(Sampling sampling) { state_.sampling = sampling; }
    // Each channel is clamped to 0..255.
    void SetBrightness(int r, int g, int b) {
        state_.bright_r = std::clamp(r, 0, 255);
        state_.bright_g = std::clamp(g, 0, 255);
        state_.bright_b = std::clamp(b, 0, 255);
    }
    const DrawState& State() const { return state_; }

    // --- Draw calls ---------------------------------------------------------------------------
    // All draw into the current target through the blend mode. `transparent` false draws the
    // image as if every pixel were opaque. They return false for an unknown handle and true
    // otherwise, also when nothing lands on the target.

    // The image with its top-left corner at (x, y).
    bool DrawImage(int x, int y, int handle, bool transparent);
    // An image to draw with its top-left corner at (x, y).
    struct ImageAt {
        int x = 0, y = 0;
        int handle = kNoImage;
    };
    // Draws each image in turn as DrawImage(x, y, handle, transparent) does: the same pixels, and
    // a recorded frame keeps the same calls; an unknown handle is passed over. For many draws
    // with one target and draw state (the cells of a tile layer): a recorded frame names the
    // target and the state once for all of them.
    void DrawImages(std::span<const ImageAt> images, bool transparent);
    // `source` copied onto `target` at (0, 0) as it is: no blending, no brightness, every pixel
    // opaque. The draw target and state stay as they were.
    bool CopyImage(int target, int source);
    // The part (src_x, src_y, width, height) of the image with its top-left corner at (x, y).
    bool DrawImagePart(int x, int y, int src_x, int src_y, int width, int height, int handle,
                       bool transparent);
    // The image stretched over (x1, y1)-(x2, y2); x2 < x1 or y2 < y1 mirrors it.
    bool DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent);
    bool DrawImageStretchedF(double x1, double y1, double x2, double y2, int handle,
                             bool transparent);
    // The part (src_x, src_y, src_w, src_h) stretched over (x1, y1)-(x2, y2).
    bool DrawImagePartStretched(int x1, int y1, int x2, int y2, int src_x, int src_y, int src_w,
                                int src_h, int handle, bool transparent);
    // The image scaled and turned by `angle` radians (clockwise on screen) about its centre,
    // which lands on (x, y).
    bool DrawImageRotated(double x, double y, double scale, double angle, int handle,
                          bool transparent);
    // The image scaled by (scale_x, scale_y) and turned about its point (centre_x, centre_y),
    // which lands on (x, y). A negative scale mirrors along that axis.
    bool DrawImageRotatedAbout(double x, double y, double centre_x, double centre_y, double scale_x,
                               double scale_y, double angle, int handle, bool transparent);

    // The image mapped onto a free quadrilateral with corners in the order top-left, top-right,
    // bottom-right, bottom-left: two triangles (top-left, top-right, bottom-right) and (top-left,
    // bottom-right, bottom-left), each mapped by its own affine transform. A pixel belongs to
    // the quadrilateral when its centre lies inside it.
    bool DrawImageQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, int handle, bool transparent);
    // Fills (x1, y1)-(x2, y2) with copies of the image: the copies form a grid scaled by `scale`
    // and turned by `angle` radians about (x1, y1), with one copy's top-left corner at
    // (x1 - offset_x, y1 - offset_y) before the turn.
    bool DrawImageTiled(int x1, int y1, int x2, int y2, double offset_x, double offset_y,
                        double scale, double angle, int handle, bool transparent);

    // The image with its top-left corner at (x, y), seen through a grey mask: the mask is
    // stretched over the image (nearest pixel), and each image pixel is scaled by the opacity
    // `levels` gives the grey under it (truncating, so a level below 255 never rounds up to the
    // unmasked pixel) before it is drawn through the blend mode. Uses no memory of its own per
    // call once the renderer's row buffer has grown to the image width. False when either
    // handle is unknown or the mask is empty.
    bool DrawImageMasked(int x, int y, int handle, int mask, const MaskLevels& levels);

    // A box in `colour` through the blend mode: filled, or a one-pixel outline along its inside.
    void DrawBox(int x1, int y1, int x2, int y2, Colour colour, bool filled);

    // A line of one-pixel steps from (x1, y1) to (x2, y2), both ends included.
    void DrawLine(int x1, int y1, int x2, int y2, Colour colour);
    // The ellipse with centre (cx, cy) and radii (rx, ry): filled, or its one-pixel rim.
    void DrawEllipse(int cx, int cy, int rx, int ry, Colour colour, bool filled);
    // The triangle through three points: filled (pixels whose centre lies inside), or its edges.
    void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, Colour colour, bool filled);

    // --- Output ---------------------------------------------------------------------------------
    // Writes an image or screen as a PNG file (alpha channel only for images with alpha).
    bool SaveImagePng(int handle, const std::string& path) const;

  private:
    struct Placement;
    // A call of the recorded frame on the draw target, with the draw state and the image it
    // reads named; `source` may be null. The caller adds its numbers and keeps it with Record.
    DrawOp NewCall(DrawKind kind, ImageEntry* source, int source_handle);
    // Keeps a call made by NewCall, with what a masked draw or a pixel pass adds.
    void Record(DrawOp& op, const CallExtra* extra = nullptr);
    // Keeps the calls of DrawImages.
    void RecordImages(std::span<const ImageAt> images, bool transparent);
    // Takes the calls of the image list at this place of the frame before whole, when the list
    // makes them again (see KeptImageList); false when it may not.
    bool RepeatImageList(std::span<const ImageAt> images, bool transparent);
    // Names the image for a kept call, and marks it used by this frame.
    ImageRef RefOf(ImageEntry& entry);
    // Draws the calls of a recorded frame, each on its target with its draw state.
    void DrawCalls(const FrameCalls& calls);
    void DrawCall(const FrameCalls& calls, const DrawOp& op);
    // Draws again only the rectangles of `region` on the back buffer, one after the other: the
    // calls on it that reach into each, moved onto a view of it (see ChangedRegion, which tells
    // when that gives the pixels drawing them all gives).
    void DrawCallsWithin(const FrameCalls& calls, const FrameRegion& region);
    // The run of the kit's own images that starts at call `first` (see MergedRunBytes): the
    // number of its calls, 0 when call `first` starts none. `merged` when it was drawn as one;
    // otherwise the caller draws its calls one by one.
    size_t DrawMergedRun(const FrameCalls& calls, size_t first, bool& merged);
    // Gives up the merged runs not drawn for a while.
    void SweepMergedRuns();
    // Something needs the pixels of the recorded frame: its calls kept so far are drawn, and the
    // rest of the frame is drawn at once.
    void DrawKeptCalls();
    // Before the pixels of `entry` are read or written: the kept calls that draw on it (when
    // reading) or name it (when writing) are drawn first.
    void BeforePixelAccess(const ImageEntry* entry, bool writing) const;
    void DeleteDeferredImages();
    bool DrawTransformed(ImageEntry& source, int src_x, int src_y, int src_w, int src_h,
                         const Placement& placement, bool transparent);
    // The pixels of a target of the size given that a placement of a source rectangle of the
    // size given covers, clipped to the target.
    static PixelBox LandingBox(const Placement& placement, int src_w, int src_h, int target_w,
                               int target_h);
    // Makes the compositing library's view of a source sample it through the inverse of the
    // placement, relative to the corner of the box it lands in; false when the inverse cannot
    // be represented.
    static bool SampleThroughPlacement(PixmanImage& view, const Placement& placement,
                                       const PixelBox& box, Sampling sampling);
    // The draws DrawTransformed chooses from, once the box is known. A source moved by whole
    // pixels, whose pixel (sx, sy) lands on the box's corner, through the span compositor:
    void DrawMovedThroughSpans(ImageEntry& target, ImageEntry& source, int sx, int sy,
                               const PixelBox& box, bool force_opaque);
    // A source placed otherwise (scaled, at a fraction of a pixel), sampled by the compositing
    // library and blended by the span compositor:
    void DrawPlacedThroughSpans(ImageEntry& target, ImageEntry& source, const SourcePart& part,
                                const Placement& placement, const PixelBox& box, bool opaque);
    // A translucent source moved by whole pixels in a plain alpha blend, by the alpha row
    // routine:
    void DrawMovedAlpha(ImageEntry& target, ImageEntry& source, int sx, int sy,
                        const PixelBox& box);
    // An opaque source (or one drawn without transparency) moved by whole pixels at full
    // opacity onto another store: a copy of its rows.
    void DrawMovedOpaque(ImageEntry& target, ImageEntry& source, int sx, int sy,
                         const PixelBox& box);
    // Any other plain draw, by the compositing library:
    void DrawThroughLibrary(ImageEntry& target, ImageEntry& source, const SourcePart& part,
                            const Placement& placement, const PixelBox& box, bool opaque,
                            bool translation_only);
    // A turned or mirrored placement, sampled by the renderer's own span code (nearest or
    // bilinear; nothing is sampled beyond the source) into the box (x1, y1)-(x2, y2) of the
    // target, one row at a time.
    void DrawAffine(ImageEntry& target, ImageEntry& source, int src_x, int src_y, int src_w,
                    int src_h, const Placement& placement, int x1, int y1, int x2, int y2,
                    bool force_opaque);
    // The kept entry of a plain draw of `source` under `key` (its rectangle's key with what the
    // kind of draw adds), kept from the second frame that draws it with room for `pixel_count`
    // pixels; `fresh` when kept just now, its pixels still to be written. Null while not kept.
    KeptRows* KeptPlainEntry(ImageEntry& source, KeptRowsKey key, size_t pixel_count, bool& fresh);
    // The source rectangle (sx, sy, width, height) of a plain alpha draw at `opacity` made ready
    // to blend: its pixels scaled by the opacity (the image's own at 255) and their blend
    // factors (BlendFactorRow), kept from the second frame that draws them so (with the rest of
    // the image where it is not much larger). False while they are not kept.
    struct KeptAlphaRows {
        const uint32_t* pixels = nullptr;
        const uint32_t* factors = nullptr;
        int pixel_stride = 0, factor_stride = 0;
    };
    bool KeptAlphaSource(ImageEntry& source, int sx, int sy, int width, int height,
                         uint32_t opacity, KeptAlphaRows& ready);
    // The same for the source prepared for `blend` (see PrepareSpan): the kept pixels, whose
    // index `first` is the rectangle's first pixel, rows `stride` pixels apart. `drop` when
    // what the preparation found outgrew the kept-row limit: the caller drops the entry once
    // it has drawn from it.
    KeptRows* KeptPreparedSource(ImageEntry& source, int sx, int sy, int width, int height,
                                 const SpanBlend& blend, int& stride, uint32_t& first, bool& drop);
    // Blends `height` rows of `width` prepared pixels, the first of index `first` in the kept
    // pixels, rows `stride` apart, onto the target at (x, y): a plain draw with `blend` from its
    // prepared source.
    void DrawPreparedRows(ImageEntry& target, int x, int y, int width, int height,
                          const KeptRows& kept, int stride, uint32_t first, const SpanBlend& blend);
    void FillRect(ImageEntry& target, int x1, int y1, int x2, int y2, Colour colour);
    // Whether the draw needs the own span compositor (a mode or brightness the compositing
    // library does not do as decided).
    bool NeedsSpanCompositor() const;
    // Composites `rows` of `width` pixels from `source` (stride in pixels) onto the target at
    // (x, y), with an optional coverage mask of the same layout.
    void CompositeRows(ImageEntry& target, int x, int y, int width, int height,
                       const uint32_t* source, int source_stride, const uint8_t* coverage,
                       bool force_opaque);
    void CompositeRows(ImageEntry& target, int x, int y, int width, int height,
                       const uint32_t* source, int source_stride, const uint8_t* coverage,
                       const SpanBlend& blend);
    // The span compositor's blend for the draw state onto `target`.
    SpanBlend CurrentSpanBlend(const ImageEntry& target, bool force_opaque) const;

    int screen_width_;
    int screen_height_;
    uint64_t serial_;
    std::unique_ptr<ImageTable> table_;
    int back_buffer_ = kNoImage;
    int target_ = kNoImage;
    DrawState state_;
    // Reused by draws that place their source before blending it.
    std::vector<uint32_t> scratch_;
    std::vector<uint8_t> coverage_;
    std::unique_ptr<KeptRowStore> kept_rows_;

    // The recorded frames: this frame's calls, compared as they come with the last
    // drawn-or-repeated frame's, and whether those are whole.
    bool frame_open_ = false;
    bool recording_ = false;
    bool previous_valid_ = false;
    // The last recorded frame repeated the one before, and no frame ended since.
    bool frame_repeated_ = false;
    uint64_t frame_serial_ = 0;
    std::unique_ptr<FrameCalls> calls_;
    // The stores this frame's calls draw on, each once.
    std::vector<std::shared_ptr<PixelStore>> frame_targets_;
    std::vector<int> deferred_deletes_;
    // Serial of the image lists kept.
    uint64_t list_serial_ = 0;
    // The last recorded frame that took a kept image list whole.
    uint64_t list_repeated_in_frame_ = 0;
    uint64_t lists_taken_whole_ = 0;
    uint64_t drawn_frames_ = 0;
    std::unique_ptr<MergedRuns> merged_runs_;
    int kit_own_count_ = 0;
    // The back buffer's pixels as last shown: its store's serial and version, and the name the
    // window was given for them.
    uint64_t shown_store_ = 0;
    uint64_t shown_version_ = 0;
    uint64_t shown_frame_ = 0;
    // The part a frame drawn over the last one draws again, kept for the room it holds. When
    // `changed_to_` differs from `changed_from_`, the last recorded frame drew only its boxes,
    // which turned the back buffer's version from the one to the other.
    std::unique_ptr<FrameRegion> region_;
    uint64_t changed_from_ = 0;
    uint64_t changed_to_ = 0;
};

// The renderer in use, null until first made. Read inline: every draw of the runtime asks
// for it.
inline Graphics* current_graphics = nullptr;
// Makes the renderer in use at 640 x 480.
Graphics& MakeGfx();

// The process-wide renderer the runtime draws with; made on first use at 640 x 480.
inline Graphics& Gfx() {
    return current_graphics ? *current_graphics : MakeGfx();
}
// Replaces it with a fresh one of the given screen size (every handle of the old one is gone).
void ResetGfx(int screen_width, int screen_height);

}  // namespace kit
