// A sound file's bytes are held once: the block the file is read into is the one its handle
// keeps and decodes from, whether the file lies loose in the data folder or packed in an archive
// (which hands over the file it decoded whole). Counted by this test program's allocator: every
// request for a block of half the file's size up to twice it: a copy of the file's bytes, or a
// block grown to hold them (a decoded effect's samples take four times it, the files being of
// 8-bit samples; the archive's compressed forms of a tone, less than half).

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "core/archive/archive_reader.h"
#include "kit/audio/audio.h"
#include "out_of_memory/refused_allocation.h"
#include "sound/services/sound_services.h"
#include "sound/sound_test_game.h"
#include "support/sound_fixtures.h"

namespace {

using gamebuild::ArchiveCompression;

// Some 6 MB: more than one piece of the file layer's reads, far more than any other block a load
// asks for.
std::vector<uint8_t> BigTone() {
    return test_sounds::Wav(test_sounds::Sine(sound_test::kRate, 440, 6'000'000, 0.5),
                            sound_test::kRate, 1, 8);
}

// The requests of `size` / 2 to 2 x `size` - 1 bytes that `load` makes.
int BlocksOfTheFileSize(size_t size, void (*load)()) {
    refused_allocation::counted = 0;
    refused_allocation::counted_from = size / 2;
    refused_allocation::counted_below = 2 * size;
    load();
    refused_allocation::counted_from = 0;
    return refused_allocation::counted.load();
}

}  // namespace

TEST(SoundFileMemory, ASoundFileIsHeldOnceLooseOrPacked) {
    struct Case {
        const char* what;
        bool packed;
        ArchiveCompression compression;
        void (*load)();
    };
    const Case cases[] = {
        {"BGM, loose", false, {}, [] { LoadSoundByNumber(kSoundBgm, 0); }},
        {"BGS, loose", false, {}, [] { LoadSoundByNumber(kSoundBgs, 0); }},
        {"SE, loose", false, {}, [] { LoadSoundByNumber(kSoundSe, 0); }},
        {"BGM by name, loose", false, {}, [] { LoadSoundByName(kSoundBgm, 5, "big.wav"); }},
        {"BGM, packed stored", true, ArchiveCompression::kStored,
         [] { LoadSoundByNumber(kSoundBgm, 0); }},
        {"BGM, packed LZ", true, ArchiveCompression::kLz, [] { LoadSoundByNumber(kSoundBgm, 0); }},
        {"SE, packed LZ and Huffman", true, ArchiveCompression::kLzHuffman,
         [] { LoadSoundByNumber(kSoundSe, 0); }},
    };
    const std::vector<uint8_t> tone = BigTone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sound_test::SoundTestGame game({{"big.wav"}}, {{"big.wav"}}, {{"big.wav"}});
        std::shared_ptr<ArchiveReader> reader;
        if (c.packed) {
            reader = InstallArchiveReader();
            reader->SetArchiveFileExtension("zorv");
            reader->SetArchiveKeyText("sound key");
            gamebuild::ArchiveOptions options;
            options.key_text = "sound key";
            const std::vector<uint8_t> archive =
                gamebuild::BuildArchive({{"big.wav", tone, c.compression}}, options);
            std::ofstream(game.dir.path() / "Data.zorv", std::ios::binary)
                .write(reinterpret_cast<const char*>(archive.data()),
                       std::streamsize(archive.size()));
        } else {
            game.WriteFile("big.wav", tone);
        }
        EXPECT_EQ(BlocksOfTheFileSize(tone.size(), c.load), 1);
        // Loaded, and played from the block it kept.
        EXPECT_EQ(kit::CountSounds(), 1);
        if (reader) UninstallArchiveReader();
    }
}
