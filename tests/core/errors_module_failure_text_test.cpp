// The player's words for a module that could not be loaded, in both message languages: every
// kind of failure the kit reports is said with its details (the folders looked in and where the
// modules belong, the files passed over, the library and its package, the system's words), and
// nothing of it stays in English under Japanese.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/module_failure_text.h"
#include "messages/message_dictionary.h"
#include "support/standard_error.h"

namespace {

using kit::FileRefusal;
using kit::ModuleFailure;
using kit::ModuleName;
using kit::ModuleTrouble;

// The tests here switch the message language, 0 giving the Japanese texts and 1 the English ones,
// so the fixture puts it back to 1 after every test.
class ModuleFailureWords : public ::testing::Test {
  protected:
    // This runs even when a failed assertion stops a loop just after SetMessageLanguage(0), so
    // later tests never start with the Japanese texts.
    void TearDown() override { SetMessageLanguage(1); }
};

// A missing file with everything the full account reports: the folders searched, the install
// folder, and two passed-over candidates. One carries no system reason and one carries "Permission
// denied". The expected text puts the reason in parentheses only where it is non-empty, lists each
// candidate as its own "passed over" clause, then the folders, then the advice naming lib/pelta.
ModuleFailure NotFound() {
    ModuleFailure failure;
    failure.trouble = ModuleTrouble::kFileMissing;
    failure.file = "pelta-midi.so";
    failure.looked_in = "/opt/game/bin, /opt/game/lib/pelta";
    failure.installed_folder = "lib/pelta";
    failure.refused = {{"/opt/game/bin/pelta-midi.so", FileRefusal::kNotBuilt, ""},
                       {"/usr/lib/pelta-midi.so", FileRefusal::kUnopenable, "Permission denied"}};
    return failure;
}

// Only the package varies between callers. With an empty package the full text drops the Debian
// install advice (the apt-get command), and the short text drops its parenthesis, as the paired
// cases below show.
ModuleFailure LibraryMissing(const char* package) {
    ModuleFailure failure;
    failure.trouble = ModuleTrouble::kLibraryMissing;
    failure.file = "pelta-midi.so";
    failure.path = "/opt/game/bin/pelta-midi.so";
    failure.library = "libfluidsynth.so.3";
    failure.package = package;
    failure.reason =
        "libfluidsynth.so.3: cannot open shared object file: No such file or directory";
    return failure;
}

// A failure with only a trouble, the movie module's file and path, and an optional reason. With
// the empty default, kOutOfMemory gives its sentence with no parenthesis; a non-empty reason is
// added after it in parentheses.
ModuleFailure Of(ModuleTrouble trouble, const char* reason = "") {
    ModuleFailure failure;
    failure.trouble = trouble;
    failure.file = "pelta-movie.so";
    failure.path = "/opt/game/bin/pelta-movie.so";
    failure.reason = reason;
    return failure;
}

TEST_F(ModuleFailureWords, TheWholeAccountInEitherLanguage) {
    // When the file is itself a path and one candidate was refused as unreadable, the text is only
    // that path and "cannot be read as a module", with no search account.
    ModuleFailure refused = Of(ModuleTrouble::kFileRefused);
    refused.file = "/srv/pelta-movie.so";
    refused.refused = {{"/srv/pelta-movie.so", FileRefusal::kUnreadable, ""}};
    // A path-like file with kFileMissing and no folders searched gives "no such file" instead of
    // the search account that NotFound produces.
    ModuleFailure missing_path = Of(ModuleTrouble::kFileMissing);
    missing_path.file = "/srv/pelta-movie.so";
    struct Case {
        const char* what;
        ModuleName module;
        ModuleFailure failure;
        const char* japanese;
        const char* english;
    };
    // In these cases the module name shows in the text only for kOutOfMemory, kAnotherModule and
    // kOtherVersion, as "movie", "TIFF" or "HTTP". The other texts are made from the file, path,
    // library, package and reason alone.
    const Case cases[] = {
        {"no module of the build found", ModuleName::kMidi, NotFound(),
         "pelta-midi.so: このビルドのモジュールが見つかりません。読み飛ばしたもの: "
         "/opt/game/bin/pelta-midi.so: このプレイヤーのビルドのモジュールではありません。"
         "読み飛ばしたもの: /usr/lib/pelta-midi.so: 開けません（Permission denied）（探した場所: "
         "/opt/game/bin, /opt/game/lib/pelta）。プレイヤーのモジュール（pelta-*.so）を"
         "プレイヤーと同じフォルダに置くか、プレイヤーをフォルダ bin/ に、モジュールをその隣の"
         "フォルダ lib/pelta/ に置いてください（インストールはそう置きます）",
         "pelta-midi.so: cannot open shared object file: no module of this build found; passed "
         "over /opt/game/bin/pelta-midi.so: not a module this player was built with; passed over "
         "/usr/lib/pelta-midi.so: cannot be opened (Permission denied) (looked in /opt/game/bin, "
         "/opt/game/lib/pelta). Put the player's modules (pelta-*.so) beside the player, or keep "
         "the player in a folder bin/ and its modules in lib/pelta/ beside that folder, as the "
         "install does"},
        {"a library with its package", ModuleName::kMidi, LibraryMissing("libfluidsynth3"),
         "/opt/game/bin/pelta-midi.so: 必要なライブラリ「libfluidsynth.so.3」を読み込めません"
         "（libfluidsynth.so.3: cannot open shared object file: No such file or directory）。"
         "Debian のパッケージ「libfluidsynth3」をインストールしてください（sudo apt-get install "
         "libfluidsynth3）",
         "/opt/game/bin/pelta-midi.so: the library libfluidsynth.so.3 it needs cannot be loaded "
         "(libfluidsynth.so.3: cannot open shared object file: No such file or directory); "
         "install the Debian package libfluidsynth3 (sudo apt-get install libfluidsynth3)"},
        {"a library of no known package", ModuleName::kMidi, LibraryMissing(""),
         "/opt/game/bin/pelta-midi.so: 必要なライブラリ「libfluidsynth.so.3」を読み込めません"
         "（libfluidsynth.so.3: cannot open shared object file: No such file or directory）",
         "/opt/game/bin/pelta-midi.so: the library libfluidsynth.so.3 it needs cannot be loaded "
         "(libfluidsynth.so.3: cannot open shared object file: No such file or directory)"},
        {"memory that ran out", ModuleName::kMovie, Of(ModuleTrouble::kOutOfMemory),
         "動画モジュールの読み込み中にメモリが不足しました",
         "memory ran out while the movie module was loaded"},
        {"memory that ran out, in the linker's words", ModuleName::kTiff,
         Of(ModuleTrouble::kOutOfMemory, "libtiff.so.6: failed to map segment from shared object"),
         "TIFFモジュールの読み込み中にメモリが不足しました（libtiff.so.6: failed to map segment "
         "from shared object）",
         "memory ran out while the TIFF module was loaded (libtiff.so.6: failed to map segment "
         "from shared object)"},
        {"another module", ModuleName::kHttp,
         Of(ModuleTrouble::kAnotherModule, "undefined symbol: pelta_http_module_functions"),
         "/opt/game/bin/pelta-movie.so はHTTPモジュールではありません（undefined symbol: "
         "pelta_http_module_functions）",
         "/opt/game/bin/pelta-movie.so is no HTTP module: undefined symbol: "
         "pelta_http_module_functions"},
        {"another version", ModuleName::kMovie, Of(ModuleTrouble::kOtherVersion),
         "/opt/game/bin/pelta-movie.so は別のバージョンの動画モジュールです",
         "/opt/game/bin/pelta-movie.so is a movie module of another version"},
        {"the linker's own reason", ModuleName::kMovie,
         Of(ModuleTrouble::kNotLoaded, "/proc/self/fd/7: undefined symbol: avcodec_open2"),
         "/opt/game/bin/pelta-movie.so: 読み込めません（/proc/self/fd/7: undefined symbol: "
         "avcodec_open2）",
         "/opt/game/bin/pelta-movie.so: cannot be loaded (/proc/self/fd/7: undefined symbol: "
         "avcodec_open2)"},
        {"a file refused at its path", ModuleName::kMovie, refused,
         "/srv/pelta-movie.so: モジュールとして読めません",
         "/srv/pelta-movie.so: cannot be read as a module"},
        {"nothing at the path", ModuleName::kMovie, missing_path,
         "/srv/pelta-movie.so: ファイルがありません", "/srv/pelta-movie.so: no such file"},
    };
    // Each failure is given to ModuleFailureText twice, Japanese first and then English, so both
    // languages are checked on the same failure value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMessageLanguage(0);
        EXPECT_EQ(ModuleFailureText(c.module, c.failure), c.japanese);
        SetMessageLanguage(1);
        EXPECT_EQ(ModuleFailureText(c.module, c.failure), c.english);
    }
}

// Every call names kMovie. A missing library names the library and the module kind, with the
// package advice in parentheses when a package is known. A missing file names the kind and
// pelta-movie.so, not the /somewhere path the failure holds. Other troubles add a colon and the
// full account.
TEST_F(ModuleFailureWords, TheShortAccountNamesTheLibraryOrTheModule) {
    struct Case {
        ModuleFailure failure;
        const char* japanese;
        const char* english;
    };
    ModuleFailure library = LibraryMissing("libavcodec59");
    library.library = "libavcodec.so.59";
    // A copy of the library case with the package cleared, so the first two cases differ only in
    // the package.
    ModuleFailure unknown = library;
    unknown.package.clear();
    ModuleFailure missing = Of(ModuleTrouble::kFileMissing);
    missing.file = "/somewhere/pelta-movie.so";
    const Case cases[] = {
        {library,
         "ライブラリ「libavcodec.so.59」を動画モジュールが必要としていますが、読み込めません"
         "（Debian のパッケージ「libavcodec59」をインストールしてください）",
         "the library libavcodec.so.59 that the movie module needs cannot be loaded (install the "
         "Debian package libavcodec59)"},
        {unknown,
         "ライブラリ「libavcodec.so.59」を動画モジュールが必要としていますが、読み込めません",
         "the library libavcodec.so.59 that the movie module needs cannot be loaded"},
        {missing, "動画モジュール（pelta-movie.so）が見つからないか、使えません",
         "the movie module (pelta-movie.so) is missing or refused"},
        {Of(ModuleTrouble::kOtherVersion),
         "動画モジュール（pelta-movie.so）を読み込めません: /opt/game/bin/pelta-movie.so "
         "は別のバージョンの動画モジュールです",
         "the movie module (pelta-movie.so) cannot be loaded: /opt/game/bin/pelta-movie.so is a "
         "movie module of another version"},
    };
    for (const Case& c : cases) {
        SetMessageLanguage(0);
        EXPECT_EQ(ShortModuleFailureText(ModuleName::kMovie, c.failure), c.japanese);
        SetMessageLanguage(1);
        EXPECT_EQ(ShortModuleFailureText(ModuleName::kMovie, c.failure), c.english);
    }
}

// What the error output is given, from the descriptor it writes to.
std::string SaidOnTheErrorOutput(ModuleName module, const ModuleFailure& failure) {
    // The helper returns the bytes written to the error output while SayModuleUnloadable runs. The
    // lambda captures by reference, which holds because it is used only inside this call.
    return test_support::StandardErrorDuring([&] { SayModuleUnloadable(module, failure); });
}

// The line is "pelta: " with the language's phrase for what the module kind cannot do, then
// exactly the full account for the same module and failure, then one newline.
TEST_F(ModuleFailureWords, TheLineOfAFailedLoadSaysWhatCannotBeDone) {
    struct Case {
        ModuleName module;
        const char* japanese;
        const char* english;
    };
    const Case cases[] = {
        {ModuleName::kMidi,
         "pelta: MIDIの曲を再生できません: ", "pelta: MIDI music cannot be played: "},
        {ModuleName::kMovie, "pelta: 動画を再生できません: ", "pelta: movies cannot be played: "},
        {ModuleName::kTiff,
         "pelta: TIFF画像を読み込めません: ", "pelta: TIFF images cannot be read: "},
        {ModuleName::kHttp, "pelta: ダウンロードできません: ", "pelta: downloads cannot be made: "},
    };
    // This failure's full text does not name the module kind, so only the prefix changes across
    // the four modules.
    const ModuleFailure failure = LibraryMissing("libfluidsynth3");
    for (const Case& c : cases) {
        SetMessageLanguage(0);
        EXPECT_EQ(SaidOnTheErrorOutput(c.module, failure),
                  c.japanese + ModuleFailureText(c.module, failure) + "\n");
        // The language is switched between the two captures, so the prefix and the account are
        // both checked in each language for the same module.
        SetMessageLanguage(1);
        EXPECT_EQ(SaidOnTheErrorOutput(c.module, failure),
                  c.english + ModuleFailureText(c.module, failure) + "\n");
    }
}

}  // namespace
