#include "runtime/startup/midi_missing_box.h"

#include "core/datafile/message_format.h"
#include "core/errors/message_box.h"
#include "core/errors/module_failure_text.h"
#include "kit/audio/midi.h"
#include "messages/message_dictionary.h"

namespace {

// Commands to type stand on lines of their own, indented: a box breaks a line wider than itself
// between words, and a command broken across two lines is copied broken.

// The package that brings a sound font, twice.
constexpr const char* kNoSoundFont =
    "MIDI再生に使う General MIDI のサウンドフォントが見つかりませんでした（Game.ini の "
    "SoundFont= で指定できます）。\r\nDebian のパッケージ「%s」をインストールしてください:\r\n"
    "    sudo apt-get install %s\r\nMIDI再生なしで起動します。";
// The font Game.ini names, the system's words for why it cannot be read, the font installed.
constexpr const char* kNamedFontUnreadable =
    "Game.ini の SoundFont= が指定するサウンドフォント「%s」を読み込めませんでした（%s）。\r\n"
    "その行を直すか、行を消してインストール済みの General MIDI のサウンドフォント %s "
    "を使ってください。\r\nMIDI再生なしで起動します。";
// The same without a font installed: the font, why, the package that brings one twice.
constexpr const char* kNamedFontUnreadableNoneInstalled =
    "Game.ini の SoundFont= が指定するサウンドフォント「%s」を読み込めませんでした（%s）。"
    "General MIDI のサウンドフォントもインストールされていません。\r\n"
    "その行を直すか、行を消して Debian のパッケージ「%s」をインストールしてください:\r\n"
    "    sudo apt-get install %s\r\nMIDI再生なしで起動します。";
// The module's file name, the folders looked in, the installed modules' folder beside bin/.
constexpr const char* kModuleNotFound =
    "MIDI再生用のモジュール「%s」が見つかりませんでした（探した場所: %s）。\r\n"
    "プレイヤーのモジュール（pelta-*.so）をプレイヤーと同じフォルダに置くか、プレイヤーをフォルダ"
    " bin/ に、モジュールをその隣のフォルダ %s/ "
    "に置いてください（インストールはそう置きます）。\r\n"
    "MIDI再生なしで起動します。";
// The library, the linker's reason, the package twice.
constexpr const char* kLibraryMissing =
    "MIDI再生に必要なライブラリ「%s」を読み込めませんでした（%s）。\r\n"
    "Debian のパッケージ「%s」をインストールしてください:\r\n    sudo apt-get install %s\r\n"
    "MIDI再生なしで起動します。";
// The library, the linker's reason.
constexpr const char* kLibraryOfNoKnownPackageMissing =
    "MIDI再生に必要なライブラリ「%s」を読み込めませんでした（%s）。\r\nMIDI再生なしで起動します。";
// The module's file name, the account of why.
constexpr const char* kModuleNotLoaded =
    "MIDI再生用のモジュール「%s」を読み込めませんでした（%s）。\r\nMIDI再生なしで起動します。";

}  // namespace

std::string MidiMissingCaption() {
    return LookupMessageText("初期化失敗");
}

std::string MidiMissingText(const MidiPlayerMissing& missing) {
    const kit::ModuleFailure& module = missing.module;
    switch (module.trouble) {
        case kit::ModuleTrouble::kNone:
            break;
        case kit::ModuleTrouble::kFileMissing:
            return FormatMessageText(LookupMessageText(kModuleNotFound),
                                     {module.file, module.looked_in, module.installed_folder});
        case kit::ModuleTrouble::kLibraryMissing:
            if (module.package.empty())
                return FormatMessageText(LookupMessageText(kLibraryOfNoKnownPackageMissing),
                                         {module.library, module.reason});
            return FormatMessageText(
                LookupMessageText(kLibraryMissing),
                {module.library, module.reason, module.package, module.package});
        default:
            // Memory that ran out, a module refused or of another version: the error output's
            // own account of it.
            return FormatMessageText(
                LookupMessageText(kModuleNotLoaded),
                {module.file, ModuleFailureText(kit::ModuleName::kMidi, module)});
    }
    if (!missing.unreadable_font.empty()) {
        if (!missing.installed_font.empty())
            return FormatMessageText(
                LookupMessageText(kNamedFontUnreadable),
                {missing.unreadable_font, missing.unreadable_reason, missing.installed_font});
        return FormatMessageText(LookupMessageText(kNamedFontUnreadableNoneInstalled),
                                 {missing.unreadable_font, missing.unreadable_reason,
                                  kit::kDefaultSoundFontPackage, kit::kDefaultSoundFontPackage});
    }
    return FormatMessageText(LookupMessageText(kNoSoundFont),
                             {kit::kDefaultSoundFontPackage, kit::kDefaultSoundFontPackage});
}

void ShowMidiMissingBox(const MidiPlayerMissing& missing) {
    // Either answer goes on: the game starts without MIDI.
    ShowMessageBox(MidiMissingCaption(), MidiMissingText(missing), MessageBoxButtons::OkCancel);
}
