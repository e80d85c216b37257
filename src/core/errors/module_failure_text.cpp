/*
 * Turns the kit's report of a module that failed to load into text in the message language. Each
 * case of the failure's trouble picks a dictionary key, and FormatMessageText fills its places
 * from the failure's fields. ModuleFailureText gives the whole account. ShortModuleFailureText
 * gives a shorter one for lines that already say what failed, and WithoutModuleText puts what
 * cannot be done without the module before a reason. SayModuleUnloadable joins these on standard
 * error; when any allocation on that path throws std::bad_alloc, it builds an out-of-memory line
 * in stack buffers with FixedText instead.
 */
#include "core/errors/module_failure_text.h"

#include <cstdio>
#include <new>
#include <string_view>

#include "core/datafile/message_format.h"
#include "core/errors/fixed_text.h"
#include "kit/system/say_without_memory.h"
#include "messages/message_dictionary.h"

namespace {

using kit::FileRefusal;
using kit::ModuleFailure;
using kit::ModuleName;
using kit::ModuleTrouble;

// What each module is called, and what cannot be done without it.
struct ModuleWords {
    // Dictionary key of the module's name, looked up before it is shown.
    const char* noun;
    // Dictionary key with one "%s", filled with the reason the module is missing.
    const char* without;
};

// kHttp and any value outside the listed cases leave the switch and get the HTTP words, so every
// module name gets a pair.
ModuleWords WordsOf(ModuleName module) {
    switch (module) {
        case ModuleName::kMidi:
            return {"MIDIモジュール", "MIDIの曲を再生できません: %s"};
        case ModuleName::kMovie:
            return {"動画モジュール", "動画を再生できません: %s"};
        case ModuleName::kTiff:
            return {"TIFFモジュール", "TIFF画像を読み込めません: %s"};
        case ModuleName::kHttp:
            break;
    }
    return {"HTTPモジュール", "ダウンロードできません: %s"};
}

std::string Noun(ModuleName module) {
    return LookupMessageText(WordsOf(module).noun);
}

// The file name of the module asked for, without its folder.
std::string FileNameOf(const ModuleFailure& failure) {
    // Only '/' counts as a separator: "/a/b/m.so" gives "m.so", and a file with no slash is
    // returned whole.
    const size_t slash = failure.file.rfind('/');
    return slash == std::string::npos ? failure.file : failure.file.substr(slash + 1);
}

std::string RefusedFileText(const kit::RefusedFile& file) {
    // kUnreadable, kNone and any unlisted refusal share the "cannot be read as a module" text.
    switch (file.refusal) {
        case FileRefusal::kNotBuilt:
            return FormatMessageText(
                LookupMessageText("%s: このプレイヤーのビルドのモジュールではありません"),
                {file.path});
        case FileRefusal::kUnopenable:
            return FormatMessageText(LookupMessageText("%s: 開けません（%s）"),
                                     {file.path, file.reason});
        case FileRefusal::kUnreadable:
        case FileRefusal::kNone:
            break;
    }
    return FormatMessageText(LookupMessageText("%s: モジュールとして読めません"), {file.path});
}

// No module of the build in any folder looked in: the folders, the files passed over on the way,
// and where the modules belong, so that a player copied without its modules learns where.
std::string NotFoundText(const ModuleFailure& failure) {
    // Each refused file adds one formatted clause in order; with none refused, this place stays
    // empty.
    std::string passed_over;
    for (const kit::RefusedFile& file : failure.refused)
        passed_over +=
            FormatMessageText(LookupMessageText("。読み飛ばしたもの: %s"), {RefusedFileText(file)});
    // An empty folder list is replaced by the "no folder to search" text, so the parentheses never
    // stand empty.
    const std::string looked_in =
        failure.looked_in.empty() ? LookupMessageText("探せるフォルダなし") : failure.looked_in;
    // Places in order: the file asked for, the passed-over clauses, the folders searched, and the
    // folder where an install puts the modules.
    return FormatMessageText(
        LookupMessageText("%s: このビルドのモジュールが見つかりません%s（探した場所: %s）。"
                          "プレイヤーのモジュール（pelta-*.so）をプレイヤーと同じフォルダに置くか、"
                          "プレイヤーをフォルダ bin/ に、モジュールをその隣のフォルダ %s/ "
                          "に置いてください（インストールはそう置きます）"),
        {failure.file, passed_over, looked_in, failure.installed_folder});
}

std::string LibraryMissingText(const ModuleFailure& failure) {
    // Without a package name the install hint is left out; with one, the package fills two places,
    // its name and the install command.
    if (failure.package.empty())
        return FormatMessageText(
            LookupMessageText("%s: 必要なライブラリ「%s」を読み込めません（%s）"),
            {failure.path, failure.library, failure.reason});
    return FormatMessageText(
        LookupMessageText(
            "%s: 必要なライブラリ「%s」を読み込めません（%s）。Debian "
            "のパッケージ「%s」をインストールしてください（sudo apt-get install %s）"),
        {failure.path, failure.library, failure.reason, failure.package, failure.package});
}

std::string OutOfMemoryText(ModuleName module, const ModuleFailure& failure) {
    // The reason is added in parentheses only when the kit gave one.
    if (failure.reason.empty())
        return FormatMessageText(LookupMessageText("%sの読み込み中にメモリが不足しました"),
                                 {Noun(module)});
    return FormatMessageText(LookupMessageText("%sの読み込み中にメモリが不足しました（%s）"),
                             {Noun(module), failure.reason});
}

// `format`'s first "%s" filled with `value`, into `text`: FormatMessageText without memory.
void AppendFilled(FixedText& text, std::string_view format, std::string_view value) {
    // Only the first "%s" is filled: "%s: x" with "m" gives "m: x". A format without one is
    // appended as it stands, and `value` is dropped.
    const size_t place = format.find("%s");
    if (place == std::string_view::npos) {
        text.Append(format);
        return;
    }
    text.Append(format.substr(0, place));
    text.Append(value);
    text.Append(format.substr(place + 2));
}

// The line when there is no memory to word it: memory ran out while the module was loaded. Only
// the dictionary's own texts and buffers on the stack are used.
void SayOutOfMemoryWithoutMemory(ModuleName module) {
    const ModuleWords words = WordsOf(module);
    // The account is built first into 512 bytes, then fills the 640-byte line's place; FixedText
    // cuts what does not fit at the start of a character and adds nothing after.
    char account_bytes[512];
    FixedText account(account_bytes);
    AppendFilled(account, LookupMessageView("%sの読み込み中にメモリが不足しました"),
                 LookupMessageView(words.noun));
    char line_bytes[640];
    FixedText line(line_bytes);
    line.Append("pelta: ");
    AppendFilled(line, LookupMessageView(words.without), account.View());
    line.Append("\n");
    kit::SayWithoutMemory(line.View());
}

}  // namespace

std::string ModuleFailureText(ModuleName module, const ModuleFailure& failure) {
    switch (failure.trouble) {
        case ModuleTrouble::kFileMissing:
            // A file name holding a '/' gets the short "no such file" line; a bare name gets
            // NotFoundText's account of the folders searched.
            if (failure.file.find('/') != std::string::npos)
                return FormatMessageText(LookupMessageText("%s: ファイルがありません"),
                                         {failure.file});
            return NotFoundText(failure);
        case ModuleTrouble::kFileRefused:
            // A refusal with no refused file recorded breaks out to the generic text at the end.
            if (!failure.refused.empty()) return RefusedFileText(failure.refused.front());
            break;
        case ModuleTrouble::kLibraryMissing:
            return LibraryMissingText(failure);
        case ModuleTrouble::kAnotherModule:
            return FormatMessageText(LookupMessageText("%s は%sではありません（%s）"),
                                     {failure.path, Noun(module), failure.reason});
        case ModuleTrouble::kOtherVersion:
            return FormatMessageText(LookupMessageText("%s は別のバージョンの%sです"),
                                     {failure.path, Noun(module)});
        case ModuleTrouble::kOutOfMemory:
            return OutOfMemoryText(module, failure);
        case ModuleTrouble::kNotLoaded:
        case ModuleTrouble::kNone:
            break;
    }
    // kNotLoaded, kNone, an empty refusal and any unlisted trouble end here, with the path (or the
    // file when the path is empty) and the reason.
    return FormatMessageText(LookupMessageText("%s: 読み込めません（%s）"),
                             {failure.path.empty() ? failure.file : failure.path, failure.reason});
}

// Only library and file troubles get their own short text; every other trouble puts the whole
// ModuleFailureText after the module's name and file name.
std::string ShortModuleFailureText(ModuleName module, const ModuleFailure& failure) {
    switch (failure.trouble) {
        case ModuleTrouble::kLibraryMissing:
            if (failure.package.empty())
                return FormatMessageText(
                    LookupMessageText("ライブラリ「%s」を%sが必要としていますが、読み込めません"),
                    {failure.library, Noun(module)});
            return FormatMessageText(
                LookupMessageText(
                    "ライブラリ「%s」を%sが必要としていますが、読み込めません（Debian "
                    "のパッケージ「%s」をインストールしてください）"),
                {failure.library, Noun(module), failure.package});
        case ModuleTrouble::kFileMissing:
        // Missing and refused files share one line that names only the module and its file name.
        case ModuleTrouble::kFileRefused:
            return FormatMessageText(LookupMessageText("%s（%s）が見つからないか、使えません"),
                                     {Noun(module), FileNameOf(failure)});
        default:
            break;
    }
    return FormatMessageText(
        LookupMessageText("%s（%s）を読み込めません: %s"),
        {Noun(module), FileNameOf(failure), ModuleFailureText(module, failure)});
}

std::string WithoutModuleText(ModuleName module, const std::string& why) {
    // The module's "cannot be done" key, with `why` in its one place.
    return FormatMessageText(LookupMessageText(WordsOf(module).without), {why});
}

void SayModuleUnloadable(ModuleName module, const ModuleFailure& failure) {
    // Any std::bad_alloc from the lookups, the formatting or the concatenation sends control to
    // the stack-buffer line, which says that memory ran out, whatever the first trouble was.
    try {
        const std::string line =
            "pelta: " + WithoutModuleText(module, ModuleFailureText(module, failure));
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    } catch (const std::bad_alloc&) {
        SayOutOfMemoryWithoutMemory(module);
    }
}
