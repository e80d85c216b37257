// The player executable plays Ogg files as their makers' tools write them (chained Vorbis links of
// other rates and layouts, a FLAC file with an ID3v2 tag in front), as BGM and as SE, heard on
// SDL's disk audio driver; says what a chain of Vorbis and Opus files is; and ends in order on a
// stop signal that comes while it opens music whose header group holds millions of streams.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player_hearing.h"
#include "support/sound_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
using namespace player_hearing;
namespace fs = std::filesystem;

using test_support::ReadIfThere;

// What the player plays of `file` as BGM (or SE) and the error log; no sound when nothing was
// heard.
struct Played {
    std::vector<float> stereo;
    std::string errors;
};

Played PlayFixture(const std::string& file, bool music, double seconds) {
    test_support::TempDir folder;
    test_support::TempDir elsewhere;
    WriteSoundGame(folder.path(), music ? file : "", music ? "" : file,
                   json::array({Cmd(CommandCode::kSound, {music ? kPlayBgm : kPlaySe, 0})}));
    fs::copy_file(SoundFixture(file), folder.path() / "Data" / file);
    const fs::path heard = elsewhere.path() / "heard.raw";
    const pid_t pid = StartPlayerHearing(folder.path(), elsewhere.path() / "stderr.txt", heard);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return {};
    Played played;
    played.stereo = HeardPastTheSave(pid, folder.path(), heard, seconds);
    played.errors = ReadIfThere(folder.path() / "Game_ErrorLog.txt");
    return played;
}

// Chained Vorbis files (oggenc's files joined with cat) whose second link is stereo after a mono
// first link, at a higher rate: the first link is heard on both sides, then the second with its
// own tone on each side, 15 and 13 kHz included, for about its two seconds. The tones are looked
// for in windows of 50 ms wherever they were heard.
TEST(PlayerOggFiles, EachChainedVorbisLinkIsHeardInItsOwnLayoutAndRate) {
    struct Case {
        const char* file;
        bool music;
        double left_hz, right_hz;
    };
    for (const Case& c : {Case{"mono22_then_stereo44.ogg", true, 500, 700},
                          Case{"mono22_then_stereo44.ogg", false, 500, 700},
                          Case{"low_then_high_rate.ogg", true, 15000, 13000},
                          Case{"low_then_high_rate.ogg", false, 15000, 13000}}) {
        SCOPED_TRACE(std::string(c.file) + (c.music ? " as BGM" : " as SE"));
        const Played played = PlayFixture(c.file, c.music, 4.5);
        ASSERT_FALSE(played.stereo.empty());
        // Of each link's 40 windows, half or more hold its tones (a busy machine may break a few).
        EXPECT_GE(WindowsHolding(played.stereo, 300, 300), 20);
        EXPECT_GE(WindowsHolding(played.stereo, c.left_hz, c.right_hz), 20);
        EXPECT_EQ(played.errors, "");
    }
}

// A FLAC file tagged by the id3v2 tool plays, as BGM and as SE, and nothing is said of it.
TEST(PlayerOggFiles, AFlacFileWithATagInFrontPlays) {
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music ? "BGM" : "SE");
        const Played played = PlayFixture("tagged_440.flac", music, 2.5);
        ASSERT_FALSE(played.stereo.empty());
        // Of its 40 windows, half or more hold the tone (a busy machine may break a few).
        EXPECT_GE(WindowsHolding(played.stereo, 440, 440), 20);
        EXPECT_EQ(played.errors, "");
    }
}

// A Vorbis file and an Opus file joined end to end, either way round, as BGM and as SE: the error
// log says what the file is.
TEST(PlayerOggFiles, AChainOfVorbisAndOpusFilesSaysWhatItIs) {
    test_support::TempDir folder;
    test_support::TempDir elsewhere;
    WriteSoundGame(folder.path(), "vorbis_then_opus.ogg", "opus_then_vorbis.opus",
                   json::array({Cmd(CommandCode::kSound, {kPlayBgm, 0}),
                                Cmd(CommandCode::kSound, {kPlaySe, 0})}));
    for (const char* file : {"vorbis_then_opus.ogg", "opus_then_vorbis.opus"})
        fs::copy_file(SoundFixture(file), folder.path() / "Data" / file);
    const pid_t pid = test_support::StartPlayerLogging(folder.path(), elsewhere.path() / "err.txt");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test_support::EndPlayerOnceThere(pid, folder.path() / "Save" / "SaveData01.sav"), 0);
    const std::string errors = ReadIfThere(folder.path() / "Game_ErrorLog.txt");
    for (const char* file : {"vorbis_then_opus.ogg", "opus_then_vorbis.opus"}) {
        EXPECT_NE(errors.find(std::string(file) +
                              " cannot be played: an Ogg file of Vorbis and Opus files joined end "
                              "to end, which cannot be played as one sound"),
                  std::string::npos)
            << errors;
    }
}

// A stop signal that comes while a BGM whose one link has a header group of 3,000,000 streams
// (87 MB; 300,000 cost the decoding libraries 43 s) is being opened ends the player in order: the
// game plays an effect, waits two frames and starts the music, and the signal comes half a second
// of sound after the effect is first heard. The player ends and writes "Game.ini", and the file
// is not said to be unplayable.
TEST(PlayerOggHeaderGroups, AStopWhileAHeaderGroupOfMillionsOfStreamsOpensEndsThePlayer) {
    constexpr int kStreams = 3000000;
    const std::vector<float> tone = test_sounds::Sine(kOutputRate, 500, kOutputRate * 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> (*file)(const std::vector<float>& tone);
    };
    const Case cases[] = {
        {"many_streams.opus",
         [](const std::vector<float>& t) { return test_sounds::OggOpus(t, 1); }},
        {"many_streams.ogg",
         [](const std::vector<float>& t) { return test_sounds::OggVorbis(t, kOutputRate, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAStopWhileMusicOpensToEndThePlayer(
            c.name, test_sounds::WithJunkStreams(c.file(tone), kStreams));
    }
}

}  // namespace
