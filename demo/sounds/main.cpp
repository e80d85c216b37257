// Writes the demo game's music and sound effects below its data folder: the title song (MIDI),
// the town's tune (Ogg Vorbis with loop tags), the house's fire and the effects (WAV). The
// build runs this once per build tree, in well under a second.
//
//   demo_sounds <data folder>      writes BGM/, BGS/ and SE/ below it

#include <cstdio>
#include <filesystem>

#include "demo_tunes.h"
#include "sound_files.h"

using namespace demo_sounds;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: demo_sounds <data folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path data(argv[1]);
    const LoopedTune town = TownTune();
    struct Effect {
        const char* file;
        std::vector<float> samples;
    };
    const Effect effects[] = {
        {"BGS/fire.wav", FireCrackle()},  {"SE/cursor.wav", CursorBlip()},
        {"SE/decide.wav", DecideChime()}, {"SE/cancel.wav", CancelChime()},
        {"SE/talk.wav", TalkBloop()},     {"SE/door.wav", DoorThud()},
        {"SE/thunder.wav", Thunder()},    {"SE/save.wav", SaveChime()},
    };
    bool written =
        WriteFile(data / "BGM/title.mid", TitleSong()) &&
        WriteFile(data / "BGM/town.ogg",
                  OggVorbisFile(town.stereo, kMusicRate, town.loop_start, town.loop_length));
    for (const Effect& e : effects) {
        written = written && WriteFile(data / e.file, WavFile(e.samples, kEffectRate));
    }
    if (!written) {
        std::fprintf(stderr, "demo_sounds: cannot write below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
