#include "kit/audio/midi.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "kit/audio/audio_system.h"
#include "kit/audio/midi_font_memory.h"
#include "kit/audio/midi_module.h"
#include "kit/audio/smf.h"
#include "kit/system/notice.h"
#include "kit/system/thread_start.h"

namespace kit {

namespace {

// Where Debian's General MIDI fonts are installed, in order of preference.
constexpr const char* kDefaultFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/soundfonts/default.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2",
};

// FluidSynth renders quietly by default; this brings a song near the level of sampled music.
constexpr double kSynthGain = 0.5;

enum MidiOp { kMidiPlay, kMidiStop, kMidiPause, kMidiResume, kMidiTempo, kMidiVolume };

// What the mixer side tells the game thread.
struct MidiShared {
    std::atomic<int64_t> tick{0};
    std::atomic<bool> playing{false};
};

struct Song {
    // The file as read: its tempo map, where its events lie, and its image to play.
    std::shared_ptr<const MidiSongFile> file;
};

// A sound font read on a thread of its own, from the first song on. The thread is never joined:
// the game may end, or the synthesizer be reset, while the read goes on (a slow disk, a busy
// machine, a library that waits forever once memory ran out), and nothing waits for it then. The
// thread and the game thread share this record; the engine it builds (null when the font did not
// load) is taken by the game thread once `done` is set, or freed with the record by whichever
// lets go of it last.
struct FontLoad {
    std::string path;
    int rate = 0;
    std::shared_ptr<MidiShared> shared;
    bool begun = false;  // game thread only
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;  // under `lock`, as `engine`
    MidiEngine* engine = nullptr;
    ~FontLoad() {
        if (engine != nullptr) DestroyMidiEngine(engine);
    }
};

// What the game asked of the synthesizer while its font was still loading, applied once it is
// ready: the song asked for then starts where it was asked to.
struct HeldRequests {
    std::optional<double> tempo;
    std::optional<double> gain;
    bool play = false;
    int64_t tick = 0;
    int key_shift = 0;
    bool paused = false;
};

// The game thread's side.
struct MidiSide {
    bool started = false;  // ready, or its font is loading
    std::string font_path;
    MidiEngine* engine = nullptr;  // owned by the mixer once handed over
    std::shared_ptr<MidiShared> shared = std::make_shared<MidiShared>();
    std::map<int32_t, Song> songs;
    int32_t playing_song = 0;
    MidiTempoMap playing_map;
    std::shared_ptr<FontLoad> loading;
    HeldRequests held;
    bool font_read_held = false;
};

MidiSide& Side() {
    static MidiSide side;
    return side;
}

void SendMidi(int op, int64_t a = 0, int64_t b = 0, double c = 0, MidiSongFile* song = nullptr) {
    MidiSide& side = Side();
    if (side.loading) {
        HeldRequests& held = side.held;
        switch (op) {
            case kMidiStop:
                held.play = false;
                held.paused = false;
                break;
            case kMidiPause:
                held.paused = true;
                break;
            case kMidiResume:
                held.paused = false;
                break;
            case kMidiTempo:
                held.tempo = c;
                break;
            case kMidiVolume:
                held.gain = c;
                break;
            default:
                break;
        }
        delete song;
        return;
    }
    AudioCommand command;
    command.op = AudioCommand::Op::kMidiCall;
    command.midi_op = op;
    command.a = a;
    command.b = b;
    command.c = c;
    command.song = song;
    Audio().Send(command);
}

}  // namespace

// The mixer side: the synthesizer (in the MIDI module) and the song that plays.
class MidiEngine {
  public:
    const PeltaMidiModuleFunctions* module = nullptr;
    PeltaMidiSynth* synth = nullptr;
    std::shared_ptr<MidiShared> shared;
    bool playing = false;
    bool paused = false;
    double tempo = 1.0;
    float gain = 1.0f;
    std::vector<float> left = std::vector<float>(1024);
    std::vector<float> right = std::vector<float>(1024);

    ~MidiEngine() {
        if (synth != nullptr) module->destroy(synth);
    }
    void StopPlayer() {
        if (synth != nullptr) module->stop(synth);
        playing = false;
        shared->playing.store(false);
        shared->tick.store(0);
    }
};

void MidiEngineApply(MidiEngine& engine, const AudioCommand& command) {
    switch (command.midi_op) {
        case kMidiPlay: {
            engine.StopPlayer();
            if (command.song == nullptr) break;
            engine.paused = false;
            const MidiSongFile& song = *command.song;
            const PeltaMidiSongTiming timing{song.event_ticks.data(), song.event_ticks.size(),
                                             song.tempo_map.FastestTicksPerSecond()};
            if (engine.module->play(engine.synth, song.image.data(), song.image.size(), command.a,
                                    int32_t(command.b), engine.tempo, &timing) == 0) {
                break;
            }
            engine.playing = true;
            engine.shared->tick.store(command.a);
            engine.shared->playing.store(true);
            break;
        }
        case kMidiStop:
            engine.StopPlayer();
            break;
        case kMidiPause:
            engine.paused = true;
            break;
        case kMidiResume:
            engine.paused = false;
            break;
        case kMidiTempo:
            engine.tempo = std::clamp(command.c, 0.01, 100.0);
            if (engine.playing) engine.module->set_tempo(engine.synth, engine.tempo);
            break;
        case kMidiVolume:
            engine.gain = float(command.c);
            break;
    }
}

void MidiEngineMix(MidiEngine& engine, float* out, size_t frames, int /*rate*/) {
    if (!engine.playing || engine.paused) return;
    frames = std::min(frames, engine.left.size());
    engine.module->render(engine.synth, engine.left.data(), engine.right.data(), int32_t(frames));
    const float gain = engine.gain;
    for (size_t i = 0; i < frames; ++i) {
        out[i * 2] += engine.left[i] * gain;
        out[i * 2 + 1] += engine.right[i] * gain;
    }
    engine.shared->tick.store(engine.module->tick(engine.synth));
    if (engine.module->ended(engine.synth) != 0) engine.shared->playing.store(false);
}

void DestroyMidiEngine(MidiEngine* engine) {
    delete engine;
}

std::string FindDefaultSoundFont() {
    std::error_code error;
    for (const char* path : kDefaultFonts) {
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return {};
}

std::string WhySoundFontUnreadable(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) return error.message();
    if (std::filesystem::is_directory(status)) return std::generic_category().message(EISDIR);
    // A pipe or a device would be read without end, or block the start.
    if (!std::filesystem::is_regular_file(status)) return std::generic_category().message(EINVAL);
    // Asked without opening it: the font is opened only by its read.
    if (::access(path.c_str(), R_OK) != 0) return std::generic_category().message(errno);
    return {};
}

namespace {

// The synthesizer of the MIDI module (loaded here at the first start) with the font at `path`
// read; null when the memory its load may need cannot be had, or the module, the synthesizer
// or the font fails (each but the module's says why here; the module's own loading says why it
// is missing). Touches nothing of the game thread's, so it may run on a thread of its own.
std::unique_ptr<MidiEngine> BuildEngine(const std::string& path, int rate,
                                        std::shared_ptr<MidiShared> shared) {
    std::error_code error;
    const uintmax_t font_bytes = std::filesystem::file_size(path, error);
    const size_t need = SoundFontLoadBytes(error ? 0 : font_bytes);
    if (!MemoryCanBeHad(need)) {
        SayNotice(MakeNotice(NoticeKind::kSoundFontMemoryShort, path, need >> 20));
        return nullptr;
    }
    const PeltaMidiModuleFunctions* module = TheMidiModule();
    if (module == nullptr) return nullptr;
    auto engine = std::make_unique<MidiEngine>();
    engine->shared = std::move(shared);
    engine->module = module;
    engine->synth = module->create(path.c_str(), int32_t(rate), kSynthGain);
    if (engine->synth == nullptr) {
        SayNotice(MakeNotice(NoticeKind::kSoundFontUnloadable, path));
        return nullptr;
    }
    return engine;
}

// The font to use, or empty when there is none.
std::string PrepareFont(const std::string& font_path) {
    const std::string path = font_path.empty() ? FindDefaultSoundFont() : font_path;
    if (path.empty() || !WhySoundFontUnreadable(path).empty()) return {};
    return path;
}

// Memory that runs out while the font is read (on its thread) gives the font up: MIDI stays
// silent and the game plays on, as when the memory was known beforehand to be short. An exception
// leaving the thread would abort the process. Said without asking for memory, which may still be
// gone.
void LoadFont(FontLoad& load) {
    std::unique_ptr<MidiEngine> engine;
    try {
        engine = BuildEngine(load.path, load.rate, load.shared);
    } catch (const std::bad_alloc&) {
        SayNotice(MakeNotice(NoticeKind::kSoundFontOutOfMemory));
    }
    const std::lock_guard<std::mutex> hold(load.lock);
    load.engine = engine.release();
    load.done = true;
    load.finished.notify_all();
}

// Starts reading the font, once. The thread holds the record too and is let go at once, so that
// no one ever waits for it to end: only for `done`, and only where the engine is needed at once.
void BeginFontLoad(const std::shared_ptr<FontLoad>& load) {
    if (load->begun) return;
    load->begun = true;
    std::thread thread;
    const bool started = StartThread(thread, [load] { LoadFont(*load); });
    if (started) {
        thread.detach();
        return;
    }
    // The song that made the font be read then waits for it in the frame that added it.
    ReportNoThread(WithoutThread::kSoundFontReadOnTheGameThread);
    LoadFont(*load);
}

void HandOver(MidiSide& side, std::unique_ptr<MidiEngine> engine) {
    side.engine = engine.release();
    AudioCommand command;
    command.op = AudioCommand::Op::kMidiEngine;
    command.midi = side.engine;
    Audio().Send(command);
}

// Takes the engine of a font that finished loading (with `wait`, waits for it): hands it to the
// mixer and applies what was asked meanwhile, or turns MIDI off when the font did not load.
void TakeLoadedFont(bool wait) {
    MidiSide& side = Side();
    if (!side.loading) return;
    std::unique_ptr<MidiEngine> engine;
    {
        FontLoad& load = *side.loading;
        if (wait) BeginFontLoad(side.loading);
        std::unique_lock<std::mutex> hold(load.lock);
        if (wait) load.finished.wait(hold, [&load] { return load.done; });
        if (!load.done) return;
        engine.reset(std::exchange(load.engine, nullptr));
    }
    side.loading.reset();
    const HeldRequests held = std::exchange(side.held, HeldRequests{});
    if (!engine) {
        side.started = false;
        side.font_path.clear();
        side.playing_song = 0;
        side.shared->playing.store(false);
        return;
    }
    HandOver(side, std::move(engine));
    if (held.tempo) SendMidi(kMidiTempo, 0, 0, *held.tempo);
    if (held.gain) SendMidi(kMidiVolume, 0, 0, *held.gain);
    auto song = side.songs.find(side.playing_song);
    if (held.play && song != side.songs.end()) {
        SendMidi(kMidiPlay, held.tick, held.key_shift, 0, new MidiSongFile(*song->second.file));
        if (held.paused) SendMidi(kMidiPause);
    }
}

}  // namespace

bool StartMidiSynth(const std::string& font_path) {
    MidiSide& side = Side();
    if (side.started) {
        TakeLoadedFont(true);
        return side.started;
    }
    const std::string path = PrepareFont(font_path);
    if (path.empty()) return false;
    std::unique_ptr<MidiEngine> engine = BuildEngine(path, Audio().rate, side.shared);
    if (!engine) return false;
    side.started = true;
    side.font_path = path;
    HandOver(side, std::move(engine));
    return true;
}

bool StartMidiSynthInBackground(const std::string& font_path) {
    MidiSide& side = Side();
    if (side.started) return true;
    const std::string path = PrepareFont(font_path);
    if (path.empty()) return false;
    side.started = true;
    side.font_path = path;
    // The font is read once a song is added: a game that never plays one never reads it, and
    // the start of one that does is not slowed by it.
    side.loading = std::make_shared<FontLoad>();
    side.loading->path = path;
    side.loading->rate = Audio().rate;
    side.loading->shared = side.shared;
    return true;
}

void PollMidiSynth() {
    TakeLoadedFont(false);
}

void WaitForMidiSynth() {
    TakeLoadedFont(true);
}

bool MidiFontStillLoading() {
    const std::shared_ptr<FontLoad>& load = Side().loading;
    if (!load || !load->begun) return false;
    const std::lock_guard<std::mutex> hold(load->lock);
    return !load->done;
}

bool MidiSynthStarted() {
    PollMidiSynth();
    return Side().started;
}

bool AddMidiSong(int32_t song_id, const uint8_t* data, size_t size) {
    auto file = std::make_shared<MidiSongFile>();
    if (!ReadMidiFile(data, size, *file)) return false;
    Song song;
    song.file = std::move(file);
    MidiSide& side = Side();
    side.songs[song_id] = std::move(song);
    if (side.loading && !side.font_read_held) BeginFontLoad(side.loading);
    return true;
}

void HoldMidiFontRead(bool hold) {
    MidiSide& side = Side();
    side.font_read_held = hold;
    if (!hold && side.loading && !side.songs.empty()) BeginFontLoad(side.loading);
}

void DeleteMidiSong(int32_t song_id) {
    Side().songs.erase(song_id);
}

void ClearMidiSongs() {
    Side().songs.clear();
}

bool PlayMidiSong(int32_t song_id, int64_t position_ms, int key_shift) {
    PollMidiSynth();
    MidiSide& side = Side();
    auto it = side.songs.find(song_id);
    if (!side.started || it == side.songs.end()) return false;
    side.playing_song = song_id;
    side.playing_map = it->second.file->tempo_map;
    const int64_t tick = std::min(side.playing_map.MsToTick(std::max<int64_t>(position_ms, 0)),
                                  side.playing_map.last_tick);
    side.shared->tick.store(tick);
    side.shared->playing.store(true);
    if (side.loading) {
        side.held.play = true;
        side.held.tick = tick;
        side.held.key_shift = key_shift;
        side.held.paused = false;
        return true;
    }
    SendMidi(kMidiPlay, tick, key_shift, 0, new MidiSongFile(*it->second.file));
    return true;
}

void StopMidiSong() {
    MidiSide& side = Side();
    side.playing_song = 0;
    side.shared->playing.store(false);
    if (side.started) SendMidi(kMidiStop);
}

void PauseMidiSong() {
    if (Side().started) SendMidi(kMidiPause);
}

void ResumeMidiSong() {
    if (Side().started) SendMidi(kMidiResume);
}

void SetMidiSongTempo(float rate) {
    if (Side().started) SendMidi(kMidiTempo, 0, 0, rate > 0 ? double(rate) : 1.0);
}

void SetMidiSongVolume(int volume) {
    const double gain = std::clamp((volume + 127) / 127.0, 0.0, 2.0);
    if (Side().started) SendMidi(kMidiVolume, 0, 0, gain);
}

int64_t MidiSongPositionMs() {
    MidiSide& side = Side();
    if (side.playing_song == 0) return 0;
    return side.playing_map.TickToMs(side.shared->tick.load());
}

int64_t MidiSongLengthMs(int32_t song_id) {
    auto it = Side().songs.find(song_id);
    return it == Side().songs.end() ? 0 : it->second.file->tempo_map.LengthMs();
}

bool MidiSongPlaying() {
    MidiSide& side = Side();
    return side.playing_song != 0 && side.shared->playing.load();
}

void ResetMidi() {
    MidiSide& side = Side();
    // A font still loading is not waited for: its thread frees what it built once it ends.
    side.loading.reset();
    if (side.engine != nullptr) {
        AudioCommand command;
        command.op = AudioCommand::Op::kMidiEngine;
        command.midi = nullptr;  // the mixer hands the old engine back to be freed
        Audio().Send(command);
    }
    side = MidiSide{};
}

}  // namespace kit
