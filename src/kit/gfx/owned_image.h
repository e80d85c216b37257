#pragma once

// An image handle of the renderer (Gfx()) with one owner. The image is deleted exactly once: when
// the owner replaces it, resets it or is destroyed. Moving hands the image over; copying is not
// possible, so two owners never delete the same image.
//
// A handle made under a renderer that ResetGfx has replaced since is not deleted: the new
// renderer may have given its number to an image of its own. Code that keeps handles in plain
// int fields (records, the views a picture draws from) reads them with get(); the owner stays
// the only one that deletes.

#include <cstdint>
#include <utility>
#include <vector>

#include "kit/gfx/graphics.h"

namespace kit {

class OwnedImage {
  public:
    OwnedImage() = default;
    // Takes over `handle` (below 0: none).
    explicit OwnedImage(int handle) { Adopt(handle); }
    ~OwnedImage() { Delete(); }
    OwnedImage(OwnedImage&& other) noexcept
        : handle_(std::exchange(other.handle_, kNoImage)), serial_(other.serial_) {}
    OwnedImage& operator=(OwnedImage&& other) noexcept {
        if (this != &other) {
            Delete();
            handle_ = std::exchange(other.handle_, kNoImage);
            serial_ = other.serial_;
        }
        return *this;
    }
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;

    // The handle, kNoImage when none.
    int get() const { return handle_; }
    bool has_image() const { return handle_ >= 0; }
    // Owns an image of the renderer in use (not of one ResetGfx has replaced since).
    bool IsCurrent() const { return handle_ >= 0 && Gfx().Serial() == serial_; }

    // Deletes the image owned so far and takes over `handle` (below 0: none).
    void Reset(int handle = kNoImage) {
        if (handle == handle_ && handle >= 0) return;
        Delete();
        Adopt(handle);
    }
    // Gives the image up without deleting it: the caller owns it from now on.
    int Release() { return std::exchange(handle_, kNoImage); }

  private:
    void Adopt(int handle) {
        handle_ = handle >= 0 ? handle : kNoImage;
        if (handle_ >= 0) serial_ = Gfx().Serial();
    }
    void Delete() {
        if (handle_ < 0) return;
        Graphics& gfx = Gfx();
        if (gfx.Serial() == serial_) gfx.DeleteImage(handle_);
        handle_ = kNoImage;
    }

    int handle_ = kNoImage;
    uint64_t serial_ = 0;
};

// The handles of `images` in order, for the plain fields that show them.
inline std::vector<int32_t> HandlesOf(const std::vector<OwnedImage>& images) {
    std::vector<int32_t> handles;
    handles.reserve(images.size());
    for (const OwnedImage& image : images) handles.push_back(image.get());
    return handles;
}

}  // namespace kit
