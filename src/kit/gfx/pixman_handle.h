#pragma once

// One owned reference to a pixman image: released when the handle goes, so no draw path can
// leak a view or a solid fill on an early return. Internal to kit/gfx.

#include <pixman.h>

#include <new>
#include <utility>

namespace kit {

class PixmanImage {
  public:
    PixmanImage() = default;
    // Takes over a reference the caller holds.
    explicit PixmanImage(pixman_image_t* owned) : image_(owned) {}
    // Takes over the reference a pixman_image_create_* call returned. Pixman answers a refused
    // request for memory with null, and a draw on a null image crashes: the refusal goes on as
    // std::bad_alloc, as every other refused request does.
    static PixmanImage Created(pixman_image_t* created) {
        if (created == nullptr) throw std::bad_alloc();
        return PixmanImage(created);
    }
    // A further reference to an image someone else keeps alive.
    static PixmanImage Share(pixman_image_t* image) {
        return PixmanImage(image ? pixman_image_ref(image) : nullptr);
    }
    ~PixmanImage() { Reset(); }
    PixmanImage(PixmanImage&& other) noexcept : image_(std::exchange(other.image_, nullptr)) {}
    PixmanImage& operator=(PixmanImage&& other) noexcept {
        if (this != &other) {
            Reset();
            image_ = std::exchange(other.image_, nullptr);
        }
        return *this;
    }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;

    pixman_image_t* get() const { return image_; }
    explicit operator bool() const { return image_ != nullptr; }
    void Reset() {
        if (image_) pixman_image_unref(image_);
        image_ = nullptr;
    }

  private:
    pixman_image_t* image_ = nullptr;
};

// A solid colour as a pixman source (premultiplied 16-bit channels).
inline PixmanImage SolidFill(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    pixman_color_t colour = {r, g, b, a};
    return PixmanImage::Created(pixman_image_create_solid_fill(&colour));
}

}  // namespace kit
