// The file work of the string command: reading and writing text files, listing folders and
// Base64 of files, every name checked to stay below the game folder.

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "commands/string_operation_parts.h"
#include "core/datafile/file_bytes.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/files/file_utils.h"
#include "core/files/safe_path.h"
#include "core/game_state.h"
#include "core/text/text_encoding.h"
#include "data/settings/game_settings.h"
#include "interpreter/text/message_text.h"
#include "kit/files/folder_names.h"
#include "kit/files/host_files.h"
#include "kit/files/path_resolver.h"
#include "messages/message_dictionary.h"

namespace string_operation {

namespace {

// The UTF-8 byte order mark. Reads strip it, and writes with encoding 1 add it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Returned as the text when a file cannot be read. This differs from an empty optional, which
// means the name was refused.
constexpr std::string_view kNoFile = "<NoFile>";
constexpr std::string_view kListError = "<<ERROR>>";
constexpr const char* kOutsideFolder =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kOutsideFolderTest =
    "[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。";

const std::string& ProgramFolder() {
    return Game().globals.ProgramFolder;
}

bool IsInsideGameFolder(const std::string& name) {
    return IsSafeRelativePath(name) && StaysInsideFolderOnDisk(ProgramFolder(), name);
}

bool NamesParentOrDrive(std::string_view name) {
    // Any ':' or ".." anywhere counts, so "a..b.txt" is treated the same way.
    return name.find(':') != std::string_view::npos || name.find("..") != std::string_view::npos;
}

// The refusal of a read or Base64 name: a drive or parent folder is refused as before (a
// message in test play only); any other name that leaves the game folder is refused with the
// outside-folder message in every play. True when the name is refused.
bool RefuseReadName(const std::string& name) {
    // This check comes first, so such names never reach the outside-folder message. Outside test
    // play they are refused silently.
    if (NamesParentOrDrive(name)) {
        if (InTestPlay()) {
            ShowStringError(kOutsideFolderTest, LookupMessageText(kOutsideFolder),
                            FormatProcessingLocation());
        }
        return true;
    }
    if (!IsInsideGameFolder(name)) {
        ShowStringError(kOutsideFolder, name, FormatProcessingLocation());
        return true;
    }
    return false;
}

std::optional<FileBuffer> ReadBytes(const std::string& name) {
    return ReadDataFileBytes(ProgramFolder() + name);
}

std::string Lower(std::string text) {
    // The cast to unsigned char keeps bytes above 127 inside the range tolower accepts; Upper
    // relies on the same cast.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Files whose contents the game's own data hold: Base64 never hands them out.
bool IsProtectedDataFile(const std::string& name) {
    static constexpr std::array<std::string_view, 8> kEndings = {
        "commonevent.dat",   "database.dat",    "database.project",    "cdatabase.dat",
        "cdatabase.project", "sysdatabase.dat", "sysdatabase.project", ".mps"};
    // Matching is case-insensitive through lowering: "BasicData/DataBase.dat" ends with
    // "database.dat", and ".mps" matches any such file.
    const std::string lower = Lower(name);
    return std::any_of(kEndings.begin(), kEndings.end(),
                       [&](std::string_view ending) { return lower.ends_with(ending); });
}

}  // namespace

bool InTestPlay() {
    return Game().globals.TestPlayFlag != 0;
}

void ShowStringError(const char* key, std::string line2, std::string line3) {
    ShowErrorScreen(true, LookupMessageText(key), std::move(line2), std::move(line3));
}

std::optional<std::string> ReadFileText(const std::string& source, int32_t encoding) {
    const std::string name = DecodeMessageText(source);
    if (RefuseReadName(name)) return std::nullopt;
    const std::optional<FileBuffer> bytes = ReadBytes(name);
    // A name that passed the checks but cannot be read yields the "<NoFile>" text.
    if (!bytes) return std::string(kNoFile);
    std::string text(bytes->begin(), bytes->end());
    const size_t zero = text.find('\0');
    // Everything from the first zero byte onward is dropped.
    if (zero != std::string::npos) text.resize(zero);
    const bool game_is_utf8 = IsGameDataUtf8() != 0;
    // Encoding 0 converts only text that is not valid UTF-8, encoding 2 always converts, and any
    // other value never asks for conversion.
    const bool convert = encoding != 0 ? encoding == 2 : !IsValidUtf8(text);
    const bool marked = text.starts_with(kByteOrderMark);
    // Marked text is converted only in a game whose data is not UTF-8; unmarked text is converted
    // when asked or in such a game. For example, in a UTF-8 game with encoding 0, a file holding
    // invalid UTF-8 is converted from the locale's code page.
    if (marked ? !game_is_utf8 : (convert || !game_is_utf8)) {
        text = CodePageToUtf8(CurrentLocaleName(), text);
    }
    // The mark is removed after conversion, so the result never starts with it.
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    return text;
}

void WriteFileText(const std::string& source, const std::string& current, int32_t encoding) {
    const bool test_play = InTestPlay();
    if (source.empty() && test_play) {
        ShowStringError(
            "[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。",
            FormatProcessingLocation(), "");
        return;
    }
    // This check runs on the raw source before decoding; outside test play the write simply does
    // not happen.
    if (NamesParentOrDrive(source)) {
        if (test_play) {
            ShowStringError(kOutsideFolderTest, LookupMessageText(kOutsideFolder),
                            FormatProcessingLocation());
        }
        return;
    }
    const std::string name = DecodeMessageText(source);
    // The decoded name is checked, but the message shows the source as written.
    if (!IsInsideGameFolder(name)) {
        ShowStringError(kOutsideFolder, source, FormatProcessingLocation());
        return;
    }
    MakeDirectories(name, ProgramFolder());
    const std::string upper = Upper(name);
    // The test is case-insensitive and covers both separators, and ".DAT" or ".PROJECT" may appear
    // anywhere in the name: "basicdata/x.data.txt" is refused too.
    if ((upper.find("BASICDATA\\") != std::string::npos ||
         upper.find("BASICDATA/") != std::string::npos) &&
        (upper.find(".DAT") != std::string::npos || upper.find(".PROJECT") != std::string::npos)) {
        ShowStringError(
            "【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはで"
            "きません。",
            name, FormatProcessingLocation());
        return;
    }
    std::string content = DecodeMessageText(current);
    // Conversion to the code page happens before the mark is added, so the mark itself stays as
    // UTF-8 bytes.
    if (IsGameDataUtf8() == 0) content = Utf8ToCodePage(CurrentLocaleName(), content);
    if (encoding == 1 && !content.starts_with(kByteOrderMark)) {
        content.insert(0, kByteOrderMark);
    }
    // Written as a text file: every line feed becomes CR LF.
    std::string bytes;
    // The reserve allows one added carriage return per 16 bytes.
    bytes.reserve(content.size() + content.size() / 16);
    for (const char c : content) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    // An empty name reaches here outside test play and fails like any file that cannot be made.
    if (name.empty() || !kit::WriteWholeFile(ProgramFolder() + name, bytes)) {
        ShowStringError(
            "【テキスト出力】 ファイルを出力できませんでした。",
            LookupMessageText("フォルダが存在しないか、アクセス制限されている可能性があります"),
            name);
    }
}

std::string ListFolder(const std::string& source) {
    const std::string name = DecodeMessageText(source);
    const bool test_play = InTestPlay();
    if (!IsInsideGameFolder(name)) {
        if (test_play) {
            // A name starting with a slash or backslash gets its own test-play message; any
            // refusal returns "<<ERROR>>" in every play.
            if (name.starts_with("/") || name.starts_with("\\")) {
                ShowStringError("[文字列操作] ﾃｽﾄ専用ｴﾗｰ:フォルダのファイルリスト取得では",
                                LookupMessageText("先頭に「/」を入れても機能しません。"),
                                FormatProcessingLocation());
            } else {
                ShowStringError(kOutsideFolderTest, name, FormatProcessingLocation());
            }
        }
        return std::string(kListError);
    }
    const std::string path = kit::ResolvePath(ProgramFolder() + name);
    // An empty name skips the existence check and lists the game folder itself.
    if (!name.empty() && !kit::PathExists(path)) {
        if (test_play) {
            ShowStringError(
                "[文字列操作]ﾃｽﾄ専用ｴﾗｰ:指定されたフォルダが存在しないか、暗号化データ内のファ"
                "イルリストは読み込めません。",
                name, FormatProcessingLocation());
        }
        return std::string(kListError);
    }
    // A path that exists but is not a folder also gives "<<ERROR>>".
    if (!kit::IsFolder(path)) return std::string(kListError);
    // Entries in name order, so that a game sees the same list on every machine.
    std::optional<std::vector<std::string>> names = kit::ReadFolderNames(path);
    if (!names) return std::string(kListError);
    // std::sort compares bytes, so "B.txt" comes before "a.txt".
    std::sort(names->begin(), names->end());
    std::string list;
    for (const std::string& entry : *names) {
        // Entries are joined by line feeds with no trailing one; an empty folder gives an empty
        // string.
        if (!list.empty()) list += '\n';
        list += entry;
    }
    return list;
}

std::optional<std::string> Base64OfFile(const std::string& source) {
    const std::string name = DecodeMessageText(source);
    // The same refusals as a text read apply first. Any refusal returns an empty optional, so the
    // command stores nothing.
    if (RefuseReadName(name)) return std::nullopt;
    if (IsProtectedDataFile(name)) {
        ShowStringError(
            "【文字列操作】セキュリティの都合で、Base64読込では以下のファイルを読み込"
            "めません。",
            name, FormatProcessingLocation());
        return std::nullopt;
    }
    const std::optional<FileBuffer> bytes = ReadBytes(name);
    // A missing file yields "<NoFile>", not its Base64.
    if (!bytes) return std::string(kNoFile);
    return EncodeBase64(bytes->data(), bytes->size());
}

}  // namespace string_operation
