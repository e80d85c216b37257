#include "kit/audio/played_length.h"

#include <vector>

namespace kit {

namespace {

bool LastFrameReads(Decoder& decoder) {
    const int64_t length = decoder.length();
    std::vector<float> frame(size_t(decoder.channels()));
    return length > 0 && decoder.Seek(length - 1) && decoder.Read(frame.data(), 1) == 1;
}

}  // namespace

int64_t CountPlayedFrames(const SoundBytes& bytes) {
    std::unique_ptr<Decoder> decoder = OpenDecoder(bytes);
    if (!decoder) return 0;
    if (LastFrameReads(*decoder)) return decoder->length();
    // A failed seek may leave a decoder anywhere: the count starts from a fresh one.
    decoder = OpenDecoder(bytes);
    if (!decoder) return 0;
    constexpr size_t kChunkFrames = 4096;
    std::vector<float> chunk(kChunkFrames * size_t(decoder->channels()));
    int64_t frames = 0;
    while (const size_t got = decoder->Read(chunk.data(), kChunkFrames)) frames += int64_t(got);
    return frames;
}

}  // namespace kit
