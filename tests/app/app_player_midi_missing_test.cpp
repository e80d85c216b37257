// The player executable on a game that asks for MIDI, where the MIDI player cannot be loaded: the
// start shows its box saying what is missing (the library the MIDI module needs and the package
// that holds it, the module file itself with where it was looked for and where it belongs, the
// sound font Game.ini names, or any General MIDI sound font),
// either answer goes on, and the game plays without MIDI. With everything in place no box shows.
// The box and the error output's line are in the language of the player's messages.
//
// The library is taken away in a private mount namespace of the player alone, an empty file bound
// over it (unshare -m as root, unshare -rm as a user); where neither can be had, that case is
// skipped and says why.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/datafile/message_format.h"
#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/audio/midi.h"
#include "save/save_test_game.h"
#include "support/message_text.h"
#include "support/player_process.h"
#include "support/system_sound_list.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

using test_support::ReadIfThere;

constexpr const char* kUnshare = "/usr/bin/unshare";
// In the player's own mount namespace: the empty file ($0) over the library ($1), then the player
// ($2) in the shell's place.
constexpr const char* kBindAndPlay = "mount --bind \"$0\" \"$1\" && exec \"$2\"";

fs::path MidiModuleFile() {
    return fs::path(test_support::PlayerExecutable()).parent_path() / "pelta-midi.so";
}

// The path the dynamic linker finds the MIDI module's FluidSynth library at (ldd), or empty.
std::string FluidSynthPath() {
    const std::string command = "ldd '" + MidiModuleFile().string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    std::array<char, 512> chunk{};
    while (fgets(chunk.data(), int(chunk.size()), pipe) != nullptr) out += chunk.data();
    pclose(pipe);
    std::smatch found;
    if (!std::regex_search(out, found, std::regex(R"(libfluidsynth\.so\.3 => (/\S+))"))) return "";
    return found[1];
}

// The unshare option that gives a private mount namespace here, where an empty file can be bound
// over `library` ("-m" as root, "-rm" as a user), or empty when neither works.
std::string MountNamespaceOption(const fs::path& empty, const std::string& library) {
    const char* options[] = {"-m", "-rm"};
    for (const char* option : options) {
        if (std::string(option) == "-m" && geteuid() != 0) continue;
        const std::string probe = std::string(kUnshare) + " " + option +
                                  " --propagation private sh -c 'mount --bind \"$0\" \"$1\"' '" +
                                  empty.string() + "' '" + library + "' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return option;
    }
    return "";
}

// A game that asks for MIDI (settings byte 3) and, from its auto-run event, saves to slot 1: the
// save tells that the game went on past its start.
void WriteMidiGame(const fs::path& folder) {
    json game = save_test::SaveGame();
    game["settings"] = json::object({{"set_bytes", json::object({{"3", 1}})}});
    game["common_events"] = {
        {"events",
         json::array({RunOnce(json::array({Cmd(CommandCode::kSaveOrLoadSlot, {0, 1})}))})}};
    gamebuild::WriteGame(game, folder, folder);
}

struct Outcome {
    int status = -1;
    bool saved = false;
    std::string output;  // the error output, where every box is copied
};

// Runs `program` with `arguments` (the player, or unshare starting it) in `folder` under `lang`
// until the game has saved, then ends it.
Outcome Play(const fs::path& folder, const fs::path& log, const fs::path& program, const char* lang,
             const std::vector<std::string>& arguments = {}) {
    const pid_t pid = test_support::StartPlayerLogging(
        folder, log, program, {{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", lang}},
        arguments);
    Outcome outcome;
    if (pid <= 0) return outcome;
    const fs::path saved = folder / "Save" / "SaveData01.sav";
    outcome.status = test_support::EndPlayerOnceThere(pid, saved);
    outcome.saved = fs::exists(saved);
    outcome.output = ReadIfThere(log);
    return outcome;
}

// The boxes' texts for a sound font, as the start writes them.
constexpr const char* kNoSoundFont =
    "MIDI再生に使う General MIDI のサウンドフォントが見つかりませんでした（Game.ini の "
    "SoundFont= で指定できます）。\r\nDebian のパッケージ「%s」をインストールしてください:\r\n"
    "    sudo apt-get install %s\r\nMIDI再生なしで起動します。";
constexpr const char* kNamedFontUnreadable =
    "Game.ini の SoundFont= が指定するサウンドフォント「%s」を読み込めませんでした（%s）。\r\n"
    "その行を直すか、行を消してインストール済みの General MIDI のサウンドフォント %s "
    "を使ってください。\r\nMIDI再生なしで起動します。";
constexpr const char* kNamedFontUnreadableAlone =
    "Game.ini の SoundFont= が指定するサウンドフォント「%s」を読み込めませんでした（%s）。"
    "General MIDI のサウンドフォントもインストールされていません。\r\n"
    "その行を直すか、行を消して Debian のパッケージ「%s」をインストールしてください:\r\n"
    "    sudo apt-get install %s\r\nMIDI再生なしで起動します。";

const std::string kCaption = "Initialization failed";
const std::string kGoesOn = "The game will start without MIDI playback.";
const std::string kMoveAdvice = "Put the player's modules (pelta-*.so) beside the player";

// The words of the box and of the error output's line in one language.
struct Words {
    const char* lang;
    std::string caption;
    std::string goes_on;
    const char* line;             // the error output's own line starts so
    const char* library_missing;  // the library's part of it
    const char* install;          // the package's part of it
    const char* move_advice;      // where the modules belong
    const char* not_found;        // the module's part, for a module found nowhere
    std::string library_box;      // the box for the library: before the linker's words
    std::string library_box_end;  // and from their end
};

const Words kEnglish = {
    "en_US.UTF-8",
    kCaption,
    kGoesOn,
    "pelta: MIDI music cannot be played: ",
    "the library libfluidsynth.so.3 it needs cannot be loaded",
    "install the Debian package libfluidsynth3",
    kMoveAdvice.c_str(),
    "pelta-midi.so: cannot open shared object file: no module of this build found",
    kCaption +
        "\nThe MIDI player could not be started: the library libfluidsynth.so.3 it needs "
        "could not be loaded (",
    "file too short).\r\nInstall the Debian package libfluidsynth3:\r\n    sudo apt-get install "
    "libfluidsynth3\r\n" +
        kGoesOn};
const Words kJapanese = {
    "ja_JP.UTF-8",
    "初期化失敗",
    "MIDI再生なしで起動します。",
    "pelta: MIDIの曲を再生できません: ",
    "必要なライブラリ「libfluidsynth.so.3」を読み込めません",
    "Debian のパッケージ「libfluidsynth3」をインストールしてください",
    "プレイヤーのモジュール（pelta-*.so）をプレイヤーと同じフォルダに置くか",
    "pelta-midi.so: このビルドのモジュールが見つかりません",
    "初期化失敗\nMIDI再生に必要なライブラリ「libfluidsynth.so.3」を読み込めませんでした（",
    "file too short）。\r\nDebian のパッケージ「libfluidsynth3」をインストールしてください:\r\n"
    "    sudo apt-get install libfluidsynth3\r\nMIDI再生なしで起動します。"};

// The error output's own line about the module, said once and whole; nothing of the other
// language's line.
std::string TheLine(const Outcome& outcome, const Words& words, const Words& other) {
    EXPECT_EQ(outcome.output.find(other.line), std::string::npos) << outcome.output;
    const size_t said = outcome.output.find(words.line);
    if (said == std::string::npos) return "";
    EXPECT_EQ(outcome.output.find(words.line, said + 1), std::string::npos) << outcome.output;
    return outcome.output.substr(said, outcome.output.find('\n', said) - said);
}

// The library the MIDI module is linked with, an empty file in its place: the box names it and
// the package that holds it, tells no one to move the modules, and the game plays on; in English
// and in Japanese.
TEST(PlayerMidiMissing, ALibraryTheModuleNeedsIsNamedWithItsPackage) {
    const std::string library = FluidSynthPath();
    ASSERT_FALSE(library.empty()) << "ldd finds no libfluidsynth.so.3 for " << MidiModuleFile();
    test_support::TempDir dir;
    const fs::path empty = dir.path() / "empty.so";
    std::ofstream(empty).close();
    const std::string option = MountNamespaceOption(empty, library);
    if (option.empty())
        GTEST_SKIP() << "neither 'unshare -m' (as root) nor 'unshare -rm' (as a user) can bind a "
                        "file over "
                     << library << " here: no private mount namespace can be had";
    for (const auto& [words, other] : {std::pair{&kEnglish, &kJapanese}, {&kJapanese, &kEnglish}}) {
        SCOPED_TRACE(words->lang);
        const fs::path game = dir.path() / words->lang;
        WriteMidiGame(game);
        const Outcome outcome = Play(game, dir.path() / "errors.txt", kUnshare, words->lang,
                                     {option, "--propagation", "private", "sh", "-c", kBindAndPlay,
                                      empty.string(), library, test_support::PlayerExecutable()});
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_TRUE(outcome.saved) << "the game went on\n" << outcome.output;
        EXPECT_NE(outcome.output.find(words->library_box), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(words->library_box_end), std::string::npos) << outcome.output;
        // The error output's own line says the same, once.
        const std::string line = TheLine(outcome, *words, *other);
        EXPECT_NE(line.find(words->library_missing), std::string::npos) << outcome.output;
        EXPECT_NE(line.find(words->install), std::string::npos) << line;
        EXPECT_NE(line.find("file too short"), std::string::npos) << line;
        EXPECT_EQ(outcome.output.find(words->move_advice), std::string::npos) << outcome.output;
    }
}

// A player copied alone, without its modules: the box names the module, the folders looked in
// and where the modules belong, and the game plays on. With the player and its modules where
// the build put them, no box shows and MIDI is not said to be missing.
TEST(PlayerMidiMissing, AModuleFileAbsentIsNamedWithWhereItBelongsAndNoneShowsWithItInPlace) {
    struct Case {
        const char* what;
        bool copied_alone;
        const Words& words;
        const Words& other;
    };
    const Case cases[] = {
        {"the player beside its modules", false, kEnglish, kJapanese},
        {"a player copied alone", true, kEnglish, kJapanese},
        {"a player copied alone, in Japanese", true, kJapanese, kEnglish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a General MIDI font the box rightly says so.
        if (!c.copied_alone && kit::FindDefaultSoundFont().empty()) continue;
        test_support::TempDir dir;
        const fs::path game = dir.path() / "game";
        WriteMidiGame(game);
        fs::path program = test_support::PlayerExecutable();
        if (c.copied_alone) {
            fs::create_directories(dir.path() / "bin");
            program = dir.path() / "bin" / "pelta";
            fs::copy_file(test_support::PlayerExecutable(), program);
        }
        const Outcome outcome = Play(game, dir.path() / "errors.txt", program, c.words.lang);
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_TRUE(outcome.saved) << "the game went on\n" << outcome.output;
        if (!c.copied_alone) {
            EXPECT_EQ(outcome.output.find(kCaption), std::string::npos) << outcome.output;
            EXPECT_EQ(outcome.output.find("MIDI music cannot be played"), std::string::npos)
                << outcome.output;
            continue;
        }
        const fs::path folder = fs::canonical(program.parent_path());
        const std::string looked_in =
            folder.string() + "/, " + (folder.parent_path() / "lib" / "pelta").string() + "/, ";
        // The error output's own line: the module, the folders and where the modules belong.
        const std::string line = TheLine(outcome, c.words, c.other);
        EXPECT_EQ(line.find(c.words.not_found), std::string(c.words.line).size()) << line;
        EXPECT_NE(line.find(looked_in), std::string::npos) << line;
        EXPECT_NE(line.find(c.words.move_advice), std::string::npos) << line;
        EXPECT_NE(outcome.output.find(c.words.caption + "\n"), std::string::npos) << outcome.output;
        if (&c.words != &kEnglish) continue;
        const std::string box = kCaption +
                                "\nThe MIDI player could not be started: no module pelta-midi.so "
                                "of this build was found (looked in " +
                                looked_in;
        EXPECT_NE(outcome.output.find(box), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(").\r\n" + kMoveAdvice +
                                      ", or keep the player in a folder bin/ and its modules in "
                                      "lib/pelta/ beside that folder, as the install does.\r\n" +
                                      kGoesOn),
                  std::string::npos)
            << outcome.output;
        EXPECT_EQ(outcome.output.find("Install the Debian package"), std::string::npos)
            << outcome.output;
    }
}

// The sound font Game.ini names (SoundFont=) cannot be read: the box names it and says why,
// names the General MIDI font installed where the player looks (which the player uses without
// that line), and the game plays on without MIDI; in the system's language.
TEST(PlayerMidiMissing, TheSoundFontGameIniNamesIsNamedWhenItCannotBeRead) {
    const std::string installed = kit::FindDefaultSoundFont();
    if (installed.empty()) GTEST_SKIP() << "no General MIDI sound font where the player looks";
    struct Case {
        const char* what;
        const char* name;
        bool folder;
        const char* reason;
    };
    const Case cases[] = {
        {"a file that is not there", "none.sf2", false, "No such file or directory"},
        {"a folder", "a folder.sf2", true, "Is a directory"},
    };
    for (const Case& c : cases) {
        for (const auto& [lang, language] :
             {std::pair<const char*, int>{"ja_JP.UTF-8", 0}, {"en_US.UTF-8", 1}}) {
            SCOPED_TRACE(std::string(c.what) + ", LANG=" + lang);
            test_support::TempDir dir;
            const fs::path game = dir.path() / "game";
            WriteMidiGame(game);
            const fs::path font = dir.path() / c.name;
            if (c.folder) fs::create_directory(font);
            std::ofstream(game / "Game.ini", std::ios::binary)
                << "[DEFAULT]\r\nStart=0\nSoundFont=" << font.string() << "\n";
            const Outcome outcome =
                Play(game, dir.path() / "errors.txt", test_support::PlayerExecutable(), lang);
            EXPECT_EQ(outcome.status, 0) << outcome.output;
            EXPECT_TRUE(outcome.saved) << "the game went on\n" << outcome.output;
            const std::string box =
                test_support::MessageTextIn(language, "初期化失敗") + "\n" +
                FormatMessageText(test_support::MessageTextIn(language, kNamedFontUnreadable),
                                  {font.string(), c.reason, installed});
            EXPECT_NE(outcome.output.find(box), std::string::npos) << box << "\nin\n"
                                                                   << outcome.output;
            if (language == 1) {
                EXPECT_NE(box.find("\nThe MIDI player could not be started: the sound font " +
                                   font.string() +
                                   " that SoundFont= in Game.ini names could not "
                                   "be read (" +
                                   c.reason +
                                   ").\r\nCorrect that line of "
                                   "Game.ini, or remove it to play MIDI music with the General "
                                   "MIDI sound font installed at " +
                                   installed + ".\r\n" + kGoesOn),
                          std::string::npos)
                    << box;
            }
        }
    }
}

// No General MIDI font where the player looks (a private mount namespace hides the system's
// fonts under empty folders): without a SoundFont= line the box says that none was found, with
// one that cannot be read it names that file; either names the Debian package that brings a font
// with the command to install it on a line of its own, and the game plays on without MIDI.
TEST(PlayerMidiMissing, NoSoundFontNamesThePackageThatBringsOne) {
    std::vector<std::string> font_folders;
    for (const char* folder : {"/usr/share/sounds/sf2", "/usr/share/soundfonts"})
        if (fs::is_directory(folder)) font_folders.push_back(folder);
    test_support::TempDir dir;
    const fs::path empty = dir.path() / "no fonts";
    fs::create_directory(empty);
    const std::string option =
        font_folders.empty() ? "" : MountNamespaceOption(empty, font_folders.front());
    if (!font_folders.empty() && option.empty())
        GTEST_SKIP() << "neither 'unshare -m' (as root) nor 'unshare -rm' (as a user) can bind a "
                        "folder over "
                     << font_folders.front() << " here: no private mount namespace can be had";
    // In the player's own mount namespace: the empty folder ($0) over each font folder ($2...),
    // then the player ($1) in the shell's place.
    const std::string hide =
        "e=\"$0\"; p=\"$1\"; shift; for f; do mount --bind \"$e\" \"$f\" || exit 9; done; "
        "exec \"$p\"";
    const std::string named = (dir.path() / "none.sf2").string();
    const std::string package = kit::kDefaultSoundFontPackage;
    for (const bool names_one : {false, true}) {
        for (const auto& [lang, language] :
             {std::pair<const char*, int>{"ja_JP.UTF-8", 0}, {"en_US.UTF-8", 1}}) {
            SCOPED_TRACE(
                std::string(names_one ? "SoundFont= names a file not there" : "no SoundFont=") +
                ", LANG=" + lang);
            const fs::path game = dir.path() / (std::string(lang) + (names_one ? "-named" : ""));
            WriteMidiGame(game);
            if (names_one)
                std::ofstream(game / "Game.ini", std::ios::binary)
                    << "[DEFAULT]\r\nStart=0\nSoundFont=" << named << "\n";
            std::vector<std::string> arguments = {option,         "--propagation",
                                                  "private",      "sh",
                                                  "-c",           hide,
                                                  empty.string(), test_support::PlayerExecutable()};
            for (const std::string& folder : font_folders) arguments.push_back(folder);
            const Outcome outcome =
                font_folders.empty()
                    ? Play(game, dir.path() / "errors.txt", test_support::PlayerExecutable(), lang)
                    : Play(game, dir.path() / "errors.txt", kUnshare, lang, arguments);
            EXPECT_EQ(outcome.status, 0) << outcome.output;
            EXPECT_TRUE(outcome.saved) << "the game went on\n" << outcome.output;
            const std::string text =
                names_one ? FormatMessageText(
                                test_support::MessageTextIn(language, kNamedFontUnreadableAlone),
                                {named, "No such file or directory", package, package})
                          : FormatMessageText(test_support::MessageTextIn(language, kNoSoundFont),
                                              {package, package});
            const std::string box =
                test_support::MessageTextIn(language, "初期化失敗") + "\n" + text;
            EXPECT_NE(outcome.output.find(box), std::string::npos) << box << "\nin\n"
                                                                   << outcome.output;
            EXPECT_NE(box.find("\r\n    sudo apt-get install fluid-soundfont-gm\r\n"),
                      std::string::npos)
                << box;
            if (language == 1 && !names_one) {
                EXPECT_NE(box.find("\nThe MIDI player could not be started: no General MIDI "
                                   "sound font was found (SoundFont= in Game.ini names one).\r\n"
                                   "Install the Debian package fluid-soundfont-gm:\r\n"),
                          std::string::npos)
                    << box;
            }
        }
    }
}

// The sound font Game.ini names is a file, but no sound font: the start takes it, and its read,
// begun by the first MIDI song, fails. The error output says so once, in the system's language,
// and the game plays on without MIDI.
TEST(PlayerMidiMissing, ASoundFontThatCannotBeLoadedIsSaidInTheMessageLanguage) {
    for (const auto& [lang, line] :
         {std::pair<const char*, const char*>{"ja_JP.UTF-8",
                                              "pelta: MIDIの曲を再生できません: サウンドフォント "
                                              "%s を読み込めませんでした\n"},
          {"en_US.UTF-8",
           "pelta: MIDI music cannot be played: the sound font %s could not be "
           "loaded\n"}}) {
        SCOPED_TRACE(lang);
        test_support::TempDir dir;
        const fs::path game = dir.path() / "game";
        json description = save_test::SaveGame();
        description["system_database"]["types"][1] =
            test_support::SystemSoundList("BGM", "song.mid");
        description["settings"] = json::object({{"set_bytes", json::object({{"3", 1}})}});
        description["common_events"] = {
            {"events",
             json::array({RunOnce(json::array({Cmd(CommandCode::kSound, {0x00, 0}),
                                               Cmd(CommandCode::kSaveOrLoadSlot, {0, 1})}))})}};
        gamebuild::WriteGame(description, game, game);
        fs::copy_file(fs::path(PELTA_SOURCE_DIR) / "tests/kit/data/sound/two_voices_abc.mid",
                      game / "Data/song.mid");
        const fs::path font = dir.path() / "not a font.sf2";
        std::ofstream(font, std::ios::binary) << std::string(4096, 'x');
        std::ofstream(game / "Game.ini", std::ios::binary)
            << "[DEFAULT]\r\nStart=0\nSoundFont=" << font.string() << "\n";
        const fs::path log = dir.path() / "errors.txt";
        const std::string expected = FormatMessageText(line, {font.string()});
        const pid_t pid = test_support::StartPlayerLogging(
            game, log, test_support::PlayerExecutable(),
            {{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", lang}});
        ASSERT_GT(pid, 0);
        const fs::path saved = game / "Save" / "SaveData01.sav";
        EXPECT_EQ(test_support::EndPlayerOnce(
                      pid,
                      [&] {
                          return fs::exists(saved) &&
                                 ReadIfThere(log).find(expected) != std::string::npos;
                      },
                      "the save and \"" + expected + "\""),
                  0);
        const std::string output = ReadIfThere(log);
        const size_t said = output.find(expected);
        EXPECT_NE(said, std::string::npos) << expected << "in\n" << output;
        EXPECT_EQ(output.find(expected, said + 1), std::string::npos) << "said once\n" << output;
        EXPECT_EQ(output.find("Initialization failed"), std::string::npos) << output;
        EXPECT_EQ(output.find("初期化失敗"), std::string::npos) << output;
    }
}

}  // namespace
