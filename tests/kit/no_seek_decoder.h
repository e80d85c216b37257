#pragma once

// A decoder stand-in for the tests of music that cannot seek.

#include <cstdint>
#include <memory>
#include <utility>

#include "kit/audio/decoder.h"

namespace no_seek {

// A decoder that plays its file but refuses every seek, as libsndfile does for GSM.
class NoSeekDecoder final : public kit::Decoder {
  public:
    explicit NoSeekDecoder(std::unique_ptr<kit::Decoder> inner) : inner_(std::move(inner)) {
        rate_ = inner_->rate();
        channels_ = inner_->channels();
        length_ = inner_->length();
        speakers_ = inner_->speakers();
    }
    size_t Read(float* out, size_t frames) override { return inner_->Read(out, frames); }
    bool Seek(int64_t) override { return false; }

  private:
    std::unique_ptr<kit::Decoder> inner_;
};

}  // namespace no_seek
