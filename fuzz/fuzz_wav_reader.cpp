// WAV files (PCM, float, ADPCM) come from game folders and archives: any bytes must decode,
// end early or fail cleanly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/audio/decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    std::unique_ptr<kit::Decoder> decoder = kit::OpenSndfileDecoder(bytes);
    if (!decoder) return 0;
    std::vector<float> out(1024 * size_t(decoder->channels()));
    for (int i = 0; i < 64 && decoder->Read(out.data(), 1024) > 0; ++i) {
    }
    decoder->Seek(decoder->length() / 2);
    decoder->Read(out.data(), 1024);
    return 0;
}
