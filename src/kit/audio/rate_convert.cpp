#include "kit/audio/rate_convert.h"

#include <speex/speex_resampler.h>

#include <algorithm>

namespace kit {

namespace {

// The resampler's quality 5 of 0..10: images more than 100 dB down and a tone at 90 % of the
// lower rate's half within 1 dB. Higher qualities keep the very top flatter for a longer
// filter, which a scene change loading many effects would feel (see bench_audio).
constexpr int kQuality = 5;

}  // namespace

int64_t FrameAtRate(int64_t frame, int from_rate, int to_rate) {
    if (from_rate == to_rate || from_rate <= 0) return frame;
    const int64_t scaled = frame * int64_t(to_rate);
    return (2 * scaled + from_rate) / (2 * int64_t(from_rate));
}

RateStream::RateStream(int channels, int from_rate, int to_rate)
    : channels_(channels), from_rate_(from_rate), to_rate_(to_rate) {
    if (channels < 1 || from_rate <= 0 || to_rate <= 0) return;
    int error = 0;
    state_ = speex_resampler_init(spx_uint32_t(channels), spx_uint32_t(from_rate),
                                  spx_uint32_t(to_rate), kQuality, &error);
    // The filter's delay is dropped at the start (and flushed with silence by Finish), so the
    // output lines up with the input.
    if (state_ != nullptr) speex_resampler_skip_zeros(state_);
}

RateStream::~RateStream() {
    if (state_ != nullptr) speex_resampler_destroy(state_);
}

void RateStream::Convert(const float* in, size_t frames, std::vector<float>& out) {
    if (state_ == nullptr) return;
    const size_t lanes = size_t(channels_);
    while (frames > 0) {
        const size_t at = out.size() / lanes;
        spx_uint32_t in_frames = spx_uint32_t(std::min<size_t>(frames, 1 << 20));
        const size_t room = size_t(FrameAtRate(int64_t(in_frames), from_rate_, to_rate_)) + 16;
        spx_uint32_t out_frames = spx_uint32_t(room);
        out.resize((at + room) * lanes);
        speex_resampler_process_interleaved_float(state_, in, &in_frames, out.data() + at * lanes,
                                                  &out_frames);
        out.resize((at + out_frames) * lanes);
        if (in_frames == 0 && out_frames == 0) break;
        in += size_t(in_frames) * lanes;
        frames -= in_frames;
    }
}

void RateStream::Finish(size_t frames, std::vector<float>& out) {
    const size_t lanes = size_t(channels_);
    const size_t end = out.size() + frames * lanes;
    if (state_ != nullptr && frames > 0) {
        const size_t latency = size_t(speex_resampler_get_input_latency(state_));
        const std::vector<float> silence((latency + 1) * lanes, 0.0f);
        Convert(silence.data(), latency + 1, out);
    }
    out.resize(end, 0.0f);
}

std::vector<float> ConvertRate(const std::vector<float>& samples, int channels, int from_rate,
                               int to_rate) {
    if (channels < 1 || from_rate <= 0 || to_rate <= 0) return {};
    const size_t lanes = size_t(channels);
    const int64_t frames = int64_t(samples.size() / lanes);
    const size_t wanted = size_t(FrameAtRate(frames, from_rate, to_rate));
    if (from_rate == to_rate) return samples;
    if (frames == 0) return std::vector<float>(wanted * lanes, 0.0f);
    RateStream stream(channels, from_rate, to_rate);
    std::vector<float> out;
    out.reserve((wanted + 16) * lanes);
    stream.Convert(samples.data(), size_t(frames), out);
    out.resize(std::min(out.size(), wanted * lanes));
    stream.Finish(wanted - out.size() / lanes, out);
    return out;
}

}  // namespace kit
