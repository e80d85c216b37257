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

std::vector<float> ConvertRate(const std::vector<float>& samples, int channels, int from_rate,
                               int to_rate) {
    if (channels < 1 || from_rate <= 0 || to_rate <= 0) return {};
    const size_t lanes = size_t(channels);
    const int64_t frames = int64_t(samples.size() / lanes);
    const size_t wanted = size_t(FrameAtRate(frames, from_rate, to_rate));
    if (from_rate == to_rate) return samples;
    std::vector<float> out(wanted * lanes, 0.0f);
    if (frames == 0) return out;
    int error = 0;
    SpeexResamplerState* resampler = speex_resampler_init(
        spx_uint32_t(channels), spx_uint32_t(from_rate), spx_uint32_t(to_rate), kQuality, &error);
    if (resampler == nullptr) return {};
    // The filter's delay is dropped at the start and flushed with silence at the end, so the
    // output lines up with the input.
    speex_resampler_skip_zeros(resampler);
    const size_t latency = size_t(speex_resampler_get_input_latency(resampler));
    const std::vector<float> silence((latency + 1) * lanes, 0.0f);
    size_t made = 0;
    auto feed = [&](const float* in, size_t count) {
        while (count > 0 && made < wanted) {
            spx_uint32_t in_frames = spx_uint32_t(std::min<size_t>(count, 1 << 20));
            spx_uint32_t out_frames = spx_uint32_t(std::min<size_t>(wanted - made, 1 << 22));
            speex_resampler_process_interleaved_float(resampler, in, &in_frames,
                                                      out.data() + made * lanes, &out_frames);
            if (in_frames == 0 && out_frames == 0) break;
            in += size_t(in_frames) * lanes;
            count -= in_frames;
            made += out_frames;
        }
    };
    feed(samples.data(), size_t(frames));
    feed(silence.data(), latency + 1);
    speex_resampler_destroy(resampler);
    return out;
}

}  // namespace kit
