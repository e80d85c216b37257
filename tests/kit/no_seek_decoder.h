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

// A decoder that plays its file as one cut short: its header announces twice the frames it
// holds, and it seeks until a read has met the cut, then refuses, as libsndfile does with a FLAC
// file cut short.
class CutDecoder final : public kit::Decoder {
  public:
    explicit CutDecoder(std::unique_ptr<kit::Decoder> inner) : inner_(std::move(inner)) {
        rate_ = inner_->rate();
        channels_ = inner_->channels();
        length_ = inner_->length() * 2;
        speakers_ = inner_->speakers();
    }
    size_t Read(float* out, size_t frames) override {
        const size_t got = inner_->Read(out, frames);
        past_cut_ = past_cut_ || got < frames;
        return got;
    }
    bool Seek(int64_t frame) override { return !past_cut_ && inner_->Seek(frame); }

  private:
    std::unique_ptr<kit::Decoder> inner_;
    bool past_cut_ = false;
};

}  // namespace no_seek
