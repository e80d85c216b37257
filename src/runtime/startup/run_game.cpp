#include "runtime/startup/run_game.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "core/config/command_line.h"
#include "core/config/game_ini.h"
#include "core/datafile/message_format.h"
#include "core/errors/error_log.h"
#include "core/errors/error_screen.h"
#include "core/errors/message_box.h"
#include "core/errors/out_of_memory.h"
#include "core/errors/runtime_log.h"
#include "core/files/file_utils.h"
#include "core/frame/frame_clock.h"
#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "core/input/input_state.h"
#include "core/text/text_encoding.h"
#include "data/database/database.h"
#include "data/database/database_file.h"
#include "data/tileset/tileset.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/precompiler/common_event_accelerator.h"
#include "interpreter/variables/system_values.h"
#include "kit/audio/audio.h"
#include "kit/backend/backend.h"
#include "kit/files/folder_names.h"
#include "kit/files/host_files.h"
#include "kit/gfx/graphics.h"
#include "kit/input/input.h"
#include "kit/system/exit_off_game_thread.h"
#include "kit/system/start_heap.h"
#include "kit/system/stop_signal.h"
#include "kit/text/fonts.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_records.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"
#include "net/services/download_services.h"
#include "presentation/services/presentation_services.h"
#include "presentation/testplay/debug_window.h"
#include "runtime/frame/game_screen.h"
#include "runtime/startup/archive_setup.h"
#include "runtime/startup/game_data.h"
#include "runtime/startup/loading_screen.h"
#include "runtime/startup/midi_missing_box.h"
#include "runtime/title/window_title.h"
#include "save/services/save_services.h"
#include "sound/manager/sound_manager.h"
#include "sound/midi/midi_player.h"
#include "sound/services/sound_services.h"

namespace {

// The program's own file version, 3.200. The settings file of a game names the version of the
// editor that saved it; the program warns when that is newer than its own version. It reads the
// data of every editor version whose behaviour it knows (the newest difference comes with data
// version 317), so it reports the version after that.
constexpr int32_t kOwnVersionMajor = 3;
constexpr int32_t kOwnVersionMinor = 200;
// Compared with the editor's version as major x 100 + minor / 10.
constexpr int32_t kOwnProgramVersion = kOwnVersionMajor * 100 + kOwnVersionMinor / 10;

// The message of a data folder given with "-f" as an absolute path.
constexpr const char* kAbsoluteDataFolder =
    "「-f」で指定するデータフォルダは、ゲームのフォルダからの相対パスで指定してください。\r\n絶対パ"
    "スは使えません、起動を中止します。\r\n\r\n %s";

// Said on standard error when the game plays on a video driver that shows nothing.
constexpr const char* kPlayingUnseen =
    "pelta: 表示先のディスプレイが指定されていません（DISPLAY と WAYLAND_DISPLAY "
    "が未設定か空です）。ウィンドウなしで、SDL の「%s」ビデオドライバで遊びます\n";

// What the start up to the kit's start ends with.
enum class EarlyStart { kGoesOn, kFailed, kStopped };

// Loading-screen fade steps wait this long each.
constexpr int kFadeStepMs = 16;

// Said only once the start has found a game: a start in a folder without one says that alone,
// not that it plays.
void SayWhenPlayingUnseen() {
    const std::string driver = kit::CurrentBackend().UnseenVideoDriver();
    if (driver.empty()) return;
    std::fputs(FormatMessageText(LookupMessageText(kPlayingUnseen), {driver}).c_str(), stderr);
    std::fflush(stderr);
}

// A stop asked for by a signal while the start runs: every box met since was answered for no
// one, and the start goes no further; the game shuts down as when its window closes.
bool StopAsked() {
    return kit::StopSignal() != 0;
}

// In test play the start-up writes its progress to the runtime log.
void LogTestPlay(const char* text) {
    if (Game().globals.TestPlayFlag == 1) AppendRuntimeLog(LookupMessageText(text));
}

void ShowStartupBox(const std::string& caption, const std::string& text) {
    ShowMessageBox(caption, text, MessageBoxButtons::Ok);
}

// Reads "Game.dat" into the game's settings and takes over what the core keeps of them.
bool ReadGameSettings(const std::string& path, bool warn) {
    GameState& game = Game();
    const bool read = LoadGameSettingsInto(path, warn, game.settings);
    game.globals.DataVersion = game.settings.DataVersion;
    return read;
}

// Sets the screen size, chip size and magnification from the game's settings.
void SetGraphicsMode() {
    GameState& game = Game();
    RuntimeGlobals& g = game.globals;
    const GameSettingsView& s = game.settings;
    g.WindowScale = 1;
    if (s.ChipSizeSetting == 48 || s.ChipSizeSetting == 40 || s.ChipSizeSetting == 32 ||
        s.ChipSizeSetting == 16)
        g.ChipSize = s.ChipSizeSetting;
    g.WindowScale = s.Magnification >= 1 ? s.Magnification : 1;
    if (s.CustomScreenSizeFlag == 1 && s.GameWidth == 320 && s.GameHeight == 240) g.WindowScale = 2;
    const int32_t width = std::max(1, s.GameWidth);
    const int32_t height = std::max(1, s.GameHeight);
    g.ScreenWidth = width * g.WindowScale;
    g.ScreenHeight = height * g.WindowScale;
}

// Opens the window and makes the renderer's back buffer of the drawing-screen size.
bool StartKit() {
    const RuntimeGlobals& g = Game().globals;
    kit::WindowSettings window;
    window.title = "";
    window.screen_width = g.ScreenWidth;
    window.screen_height = g.ScreenHeight;
    window.window_scale = 1.0;
    window.resizable = true;
    window.fullscreen = g.WindowMode == 0;
    window.filter = Game().settings.DrawFilterSetting == 1 ? kit::ScaleFilter::kBilinear
                                                           : kit::ScaleFilter::kNearest;
    kit::ResetGfx(g.ScreenWidth, g.ScreenHeight);
    return kit::CurrentBackend().OpenWindow(window);
}

// The fades wait after each step so that the player sees them. Without a loading image every
// step draws the same black screen: there is nothing to see, and the wait would only hold up
// the game.
void FadeLoadingScreen(std::initializer_list<int> steps) {
    for (int step : steps) {
        DrawLoadingScreen(step);
        if (LoadingScreenShowsImages()) SleepMilliseconds(kFadeStepMs);
    }
}

// Registers the font files next to the program and in the data folder for this process.
void RegisterPrivateFonts() {
    RuntimeGlobals& g = Game().globals;
    g.PrivateFonts.clear();
    namespace fs = std::filesystem;
    auto scan = [&](const std::string& folder, std::initializer_list<const char*> extensions,
                    const std::string& prefix) {
        std::vector<std::string> names =
            kit::ReadFolderNames(folder).value_or(std::vector<std::string>{});
        std::erase_if(names, [&](const std::string& name) {
            std::error_code error;
            return !fs::is_regular_file(fs::u8path(folder + name), error);
        });
        std::sort(names.begin(), names.end());
        for (const char* extension : extensions) {
            for (const std::string& name : names) {
                std::string lower = name;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                if (!lower.ends_with(extension)) continue;
                if (kit::Fonts().RegisterPrivateFont(folder + name))
                    g.PrivateFonts.push_back(Utf8ToWide(prefix + name));
            }
        }
    };
    scan(g.ProgramFolder, {".ttf", ".ttc", ".otf", ".fnt"}, "");
    scan(g.DataFolderPath, {".ttf", ".ttc"}, g.DataFolderName);
    // From here on the game's relative paths ("Data/...") are relative to the program folder.
    kit::SetCurrentFolder(g.ProgramFolder);
}

// Preloads archives into memory within the memory budget, letting the window process its
// messages between the archives of the data folder.
void PreloadArchives() {
    Game().globals.PreloadedArchives = PreloadGameArchives([] { ProcessWindowMessages(); });
}

// A loader that returned Fatal has shown why; the start ends there and the process ends with a
// failure status. True when the game can go on.
// The start ends: a failure the loader reported on the error screen, which stays quiet during
// the start, is shown in a message box now, so that the player learns why.
void FailStart() {
    Game().globals.StartupFailed = true;
    Game().control.RunState = -1;
    ShowUnshownErrors();
}

bool GoesOn(DataLoadStatus status) {
    if (status != DataLoadStatus::Fatal) return true;
    FailStart();
    return false;
}

// Replaces the records that every start and every return to the title builds afresh, and
// brings the subsystems up in order. `first_pass` is set at the first start.
void Reinitialise(GameScreen& screen, bool first_pass) {
    GameState& game = Game();
    RuntimeGlobals& g = game.globals;
    const std::string& data_folder = g.DataFolderPath;

    // Quiet errors of an earlier start that went on are not this start's concern.
    ForgetUnshownErrors();
    DrawLoadingScreen(20);
    CreateTransitionBuffers(1);
    ClearPictures(true);
    screen.ResetGameScreen();
    if (!ReadGameSettings(g.ProgramFolder + g.DataFolderName + "BasicData/Game.dat", false))
        ReadGameSettings(g.ProgramFolder + "Game.dat", true);
    SetMessageLanguage(LanguageAfterReinitialisation(MessageLanguage(), g.SystemLanguageName));
    g.DrawFilterMode = game.settings.DrawFilterSetting;
    DrawLoadingScreen(30);
    g.BackgroundRunFlag = game.settings.BackgroundRunSetting;
    kit::SetMouseCursorShown(game.state.MouseCursorShown != 0);
    ClearCommonEvents();
    DrawLoadingScreen(33);
    if (!LoadGameCommonEvents()) {
        // The loader reported the file; the game cannot run without its common events.
        FailStart();
        return;
    }
    DrawLoadingScreen(37);
    RebuildCommonEventNameIndex();
    DrawLoadingScreen(40);
    SetStartupTitle(2);
    for (int kind = 0; kind < 3; ++kind) PlaySound(kind, -1, 0, 0, -1);
    for (int i = 0; i < 3; ++i) UpdateSound();
    DrawLoadingScreen(45);
    EnsureSoundOutput();
    ReplaceSoundManager();
    UpdateSound();
    DrawLoadingScreen(50);
    game.run.StopEventsThisFrame = false;
    ResetInputRecorder();
    // At the first start the databases were read a moment ago; test play reads them again.
    if ((!first_pass || g.TestPlayFlag == 1) && !GoesOn(LoadAllDatabases(data_folder, false)))
        return;
    DrawLoadingScreen(55);
    ChooseDefaultFonts();
    DrawLoadingScreen(63);
    LoadIconList();
    CreateTransitionBuffers(1);
    DrawLoadingScreen(67);
    game.control = SystemControl(g.DataVersion);
    const std::array<int32_t, 3> counts = SoundListDataCounts();
    game.control.ResetSoundListCounts(counts[0], counts[1], counts[2]);
    DrawLoadingScreen(71);
    // The databases were read a moment ago (by the start, or above) and nothing has run since:
    // a variable database read without a fault is not read a second time.
    if (!TakeVariableDbAsRead() && !GoesOn(ReloadVariableDatabase())) return;
    game.state = SystemState(CurrentSystemStateBasis());
    ReplaceGameObjects();
    ClearPictures(false);
    ResetInputState();
    DrawLoadingScreen(77);
    for (int32_t id = 1; id <= 4; ++id) SetSystemValue(GameVariables(), id, -1);
    SyncAllCharacterSettings();
    SetFrameSkipMode(g.FrameSkipSetting);
    DrawLoadingScreen(80);
    ResetSaveManager();
    game.control.RunState = 1;
    CurrentMap().MapId = -1;
    game.control.TransferPending = 0;
    const StartPosition start = GameStartPosition();
    game.control.TargetMap = start.map;
    // In half tiles; a start past the ends of 32 bits stays at the end (the player's move then
    // keeps it inside the map).
    game.control.TargetX = int32_t(std::clamp<int64_t>(int64_t(start.x) * 2, INT32_MIN, INT32_MAX));
    game.control.TargetY = int32_t(std::clamp<int64_t>(int64_t(start.y) * 2, INT32_MIN, INT32_MAX));
    CreateTransitionBuffers(1);
    if (!GoesOn(LoadTilesets(CurrentMap().Tilesets, data_folder))) return;
    DrawLoadingScreen(85);
    if (g.TestPlayFlag == 1) {
        BuildDbNameMaps();
        game.control.TitleInfoMode = 1;
    } else {
        game.control.TitleInfoMode = -10;
    }
    SetStartupTitle(3);
    DrawLoadingScreen(90);
    PrecompileCommonEvents(GameVariables());
    DrawLoadingScreen(100);
    SetStartupTitle(4);
    InitMainInterpreter();
    PointDatabases();
    FadeLoadingScreen({100, 130, 160, 190});
    DrawLoadingScreen(-999);
    // The first frame's title update comes after the frame's events: a box they show at once
    // would otherwise stand under the start-up's progress line. The window names its game
    // from here on.
    SetWindowTitle(GameWindowTitle());
}

// Releases what the running game held before the loading screen comes back.
void ReleaseForReinitialisation() {
    ReleaseGraphCache();
    DeleteCaptureCopies();
    Game().loading_screen.Background.Reset();
    Game().loading_screen.Gauge.Reset();
    kit::Gfx().DeleteAllImages();
    ClearScreenMask();
}

// Start-up up to the kit's start.
EarlyStart StartUpBeforeKit(const std::vector<std::string>& arguments) {
    GameState& game = Game();
    RuntimeGlobals& g = game.globals;
    kit::Backend& backend = kit::CurrentBackend();

    g.CommandLineText = JoinArguments(arguments);
    g.TestPlayFlag = 0;
    g.ProgramVersion = kOwnProgramVersion;
    g.CommandLineTokens = SplitCommandLine(g.CommandLineText);
    const CommandLineOptions options = ExamineCommandLine(g.CommandLineTokens);
    if (options.test_play) g.TestPlayFlag = 1;
    if (options.data_folder_given) g.DataFolderName = options.data_folder_name;
    // The data folder is named relative to the game's folder, and every path of the game is
    // built on that: an absolute one would be joined onto the game's folder and name a folder
    // that is not there. It is refused before anything is read or written.
    const bool absolute_data_folder =
        g.DataFolderName.size() > 1 && (g.DataFolderName[0] == '/' || g.DataFolderName[0] == '\\');
    // Every message and "Game.ini" of the start is in the language the start ends with: the
    // system's language takes part in the choice from the first read of the game's settings on.
    g.SystemLanguageName = backend.SystemLanguageName();
    SetMessageLanguage(LanguageForSystem(g.SystemLanguageName));
    const int display_depth = backend.DisplayColorDepth();

    if (absolute_data_folder) {
        ShowMessageBox(
            "Error!",
            FormatMessageText(
                LookupMessageText(kAbsoluteDataFolder),
                {std::string_view(g.DataFolderName).substr(0, g.DataFolderName.size() - 1)}),
            MessageBoxButtons::Ok);
        return EarlyStart::kFailed;
    }

    g.ProgramFolder = ReplaceAll(GetProgramDirectory(), "\\", "/");
    if (!g.ProgramFolder.empty() && g.ProgramFolder.back() != '/') g.ProgramFolder += '/';
    SwitchRuntimeLog(g.TestPlayFlag == 1, g.ProgramFolder);
    LogTestPlay("Main 初期化開始\n");
    g.DataFolderPath = g.ProgramFolder + g.DataFolderName;
    std::error_code error;
    if (g.TestPlayFlag == 1 &&
        std::filesystem::exists(std::filesystem::u8path(g.ProgramFolder + "Game_PosErrorStop.txt"),
                                error))
        g.TestOptionFlags |= 1;
    MergeDownloadedData();
    if (SetUpArchives() != 0) return EarlyStart::kFailed;
    SayWhenPlayingUnseen();
    ReadGameSettings(g.ProgramFolder + g.DataFolderName + "BasicData/Game.dat", true);
    kit::SetVolumeCurve(g.DataVersion <= 210);
    g.MidiAvailable = 1;
    LogTestPlay("ゲーム基本情報ファイル読み込み完了\n");
    SetGraphicsMode();
    g.TicksPerFrame = 60 / std::max(1, game.settings.FrameRateSetting);
    if (g.TicksPerFrame < 1) g.TicksPerFrame = 1;

    int32_t start = 0, soft = 0, window = 1, se_and_bgm = 3, frame_skip = 0;
    ReadGameIni(start, soft, window, se_and_bgm, frame_skip);
    // The MIDI player's module is loaded from now on, beside the rest of the start, for the step
    // that shows what is missing.
    if (game.ini.SEandBGM != 0 && game.settings.UseMidiSetting == 1) BeginLoadingMidiPlayer();
    g.FrameSkipSetting = std::clamp(frame_skip, 0, 2);
    game.state.ResetSystemState(CurrentSystemStateBasis());
    if (display_depth == 24 && g.WindowMode == 1) {
        g.WindowMode = 0;
        ShowStartupBox(LookupMessageText("画面モード調整"),
                       LookupMessageText("24ビットカラーの画面モードでは、\r\nウィンドウモードでの"
                                         "起動ができません。\r\n強制的に全画面で起動します。"));
    }
    if (start == 1) {
        g.WindowMode = 1;
        // The runtime has no settings program of its own: the notice names the one setting
        // that the player can change by hand.
        ShowStartupBox(LookupMessageText("起動中です、初期化処理を行っています"),
                       LookupMessageText(
                           "前回の起動失敗を検知しました。\r\nこのあと起動に失敗した場合は、【ゲー"
                           "ムを閉じた後】、ゲームのフォルダの「Game.ini」を開き、「SoftModeFlag"
                           "」の行を「SoftModeFlag=1」に書き替えてください。次の起動からソフト"
                           "ウェアモードで描画します。"));
    }
    if (g.SoftwareModeFlag != 1) WriteGameIni(1, 0);
    if (StopAsked()) return EarlyStart::kStopped;
    SetStartupTitle(-1);
    if (!StartKit()) {
        ShowStartupBox(
            LookupMessageText("エラー"),
            LookupMessageText("起動に失敗しました。\r\nすでにPelta."
                              "exeが実行されている可能性があります。\r\n\r\n※タスクバー上にもGameを"
                              "確認できない場合は、\r\n　Ctrl+Alt+"
                              "Delの「タスクマネージャ」からGameプロセスを切ってください。"));
        WriteGameIni(0, 0);
        return EarlyStart::kFailed;
    }
    return EarlyStart::kGoesOn;
}

// The MIDI step of the start, for a game that asks for MIDI: the MIDI player is loaded, and the
// box says what is missing when it cannot be (the game then plays without MIDI).
void StartMidiPlayer() {
    GameState& game = Game();
    RuntimeGlobals& g = game.globals;
    if (game.ini.SEandBGM == 0) {
        // Without any sound no song plays: the sound font is not read at all.
        g.MidiAvailable = 0;
    } else if (game.settings.UseMidiSetting == 1) {
        // The font is read beside the title's first frames, not before the first one (the frame
        // loop lets the read go).
        HoldMidiFontRead();
        if (LoadMidiPlayer() != 0) {
            ShowMidiMissingBox(WhyMidiPlayerIsMissing());
            g.MidiAvailable = 0;
        } else {
            OpenMidiDevice(game.settings.MidiDeviceSetting == 0 ? -1 : -1100);
        }
    }
}

// The start up to the first frame: the settings, the window, the databases and the first
// re-initialisation. False when it failed (after its message). `screen` is made on the way.
bool StartGame(const std::vector<std::string>& arguments, std::unique_ptr<GameScreen>& screen) {
    GameState& game = Game();
    RuntimeGlobals& g = game.globals;

    switch (StartUpBeforeKit(arguments)) {
        case EarlyStart::kGoesOn:
            break;
        case EarlyStart::kFailed:
            g.StartupFailed = true;
            return false;
        case EarlyStart::kStopped:
            return false;
    }
    SetStartupTitle(0);
    DrawLoadingScreen(-1000);
    FadeLoadingScreen({-100, -90, -80, -70, -60, -50, -40, -30, -20, -10, 0});
    RegisterPrivateFonts();
    PreloadArchives();
    DrawLoadingScreen(7);
    DeleteErrorLog();
    SetStartupTitle(1);
    const CommandLineOptions options = ExamineCommandLine(g.CommandLineTokens);
    for (int i = 0; i < options.debug_window_requests; ++i)
        if (g.WindowMode != 0) CreateDebugWindow();
    WriteGameIni(0, 0);
    if (StopAsked()) return false;
    g.StartupClipboardText = kit::CurrentBackend().GetClipboardText();
    DrawLoadingScreen(12);
    if (!GoesOn(LoadAllDatabases(g.DataFolderPath, false))) return false;
    BuildDbNameMaps();

    screen = std::make_unique<GameScreen>();
    DrawLoadingScreen(17);
    LogTestPlay("タイトル処理開始\n");
    ReleaseForReinitialisation();
    DrawLoadingScreen(-1000);
    Reinitialise(*screen, true);
    if (g.StartupFailed) return false;
    // Nothing before the first frame plays MIDI: the module's load, begun with the start, goes on
    // beside all of the start's work and is waited for only here.
    StartMidiPlayer();
    return true;
}

// The slots written at the end. Memory that ran out here, after every frame, ends the process
// with its message: nothing is left to catch it.
void FlushSaveSlotsAtTheEnd() {
    try {
        FlushSaveSlots();
    } catch (const std::bad_alloc&) {
        EndProcessOutOfMemory();
    }
}

// The shut-down proper: everything the game holds is let go and its settings written.
int ShutDown(int run_result) {
    GameState& game = Game();
    RuntimeGlobals& g = game.globals;
    DestroyDebugWindow();
    CancelDownload();
    for (const std::string& path : g.PreloadedArchives) ReleasePreloadedArchive(path);
    g.PreloadedArchives.clear();
    ClearScreenMask();
    DeleteCaptureCopies();
    kit::Gfx().DeleteAllImages();
    ClearFontCache();
    ReleaseSounds(true);
    if (g.MidiAvailable == 1) ClearMidiList();
    // Settings this start never read are not written over, nor written where no game is.
    if (g.GameIniRead) WriteGameIni(0, game.state.FrameSkipMode);
    SleepMilliseconds(100);
    for (const std::u16string& font : g.PrivateFonts)
        kit::Fonts().RemovePrivateFont(WideToUtf8(font));
    g.PrivateFonts.clear();
    kit::CurrentBackend().CloseWindow();
    SwitchRuntimeLog(false, g.ProgramFolder);
    return run_result == 0 ? 0 : 1;
}

}  // namespace

int RunGame(const std::vector<std::string>& arguments) {
    GameState& game = Game();
    RuntimeGlobals& g = game.globals;

    PrepareOutOfMemoryExit();
    std::unique_ptr<GameScreen> screen;
    bool started = false;
    try {
        const kit::StartHeap start_heap;
        started = StartGame(arguments, screen);
    } catch (const std::bad_alloc&) {
        // Memory ran out before the first frame (reading the databases, the common events or
        // the tile sets): the game ends as when a frame runs out.
        EndGameOutOfMemory();
        screen.reset();
        FlushSaveSlotsAtTheEnd();
        return -1;
    }
    if (!started) {
        screen.reset();
        // A start stopped by a signal ends as a game closed by its window does.
        return g.StartupFailed ? -1 : 0;
    }
    // Again, now that the start has made what the frames use (kit/system/exit_off_game_thread.h).
    kit::CheckExitsOffTheGameThread();

    for (;;) {
        try {
            if (!ProcessWindowMessages()) break;
            screen->CallRunStateHandler();
            if (WindowClosing()) break;
            const int32_t run_state = game.control.RunState;
            if (run_state == 0) {
                game.control.ResetFlag = 1;
                DrawLoadingScreen(-999);
                ReleaseForReinitialisation();
                DrawLoadingScreen(-1000);
                FadeLoadingScreen({-100, -67, -34, -1});
                Reinitialise(*screen, false);
                if (g.StartupFailed) break;
            } else if (run_state == -1) {
                break;
            }
        } catch (const std::bad_alloc&) {
            EndGameOutOfMemory();
            break;
        }
    }
    screen.reset();
    FlushSaveSlotsAtTheEnd();
    return g.StartupFailed || GameRanOutOfMemory() ? -1 : 0;
}

int ShutdownGame(int run_result) {
    try {
        return ShutDown(run_result);
    } catch (const std::bad_alloc&) {
        EndProcessOutOfMemory();
    }
}
