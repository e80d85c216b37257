// Any sound file image goes through the decoders' entry (format by its first bytes: WAV and
// other containers, Ogg Vorbis, Ogg Opus, MP3), through the whole-file decoding that sound
// effects take and through what the error log says of a file they refuse; MIDI files through
// the reader that checks them before the synthesizer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/audio/decoder.h"
#include "kit/audio/smf.h"
#include "kit/audio/unplayable_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    if (std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(bytes)) {
        std::vector<float> out(1024 * size_t(decoder->channels()));
        for (int i = 0; i < 32 && decoder->Read(out.data(), 1024) > 0; ++i) {
        }
        decoder->Seek(1);
        decoder->Read(out.data(), 16);
    } else {
        kit::WhyUnplayable(bytes->data(), bytes->size());
    }
    kit::DecodedSound whole;
    kit::DecodeWholeSound(bytes, whole, 1 << 16);
    kit::MidiSongFile song;
    if (kit::ReadMidiFile(bytes->data(), bytes->size(), song)) {
        song.tempo_map.MsToTick(song.tempo_map.LengthMs());
        song.tempo_map.TickToMs(song.tempo_map.last_tick);
        // The strict form reads back as itself.
        kit::MidiSongFile again;
        if (!kit::ReadMidiFile(song.image.data(), song.image.size(), again) ||
            again.image != song.image) {
            __builtin_trap();
        }
    }
    return 0;
}
