#include "commands/file_commands.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <system_error>

#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/files/safe_path.h"
#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "kit/files/host_files.h"
#include "kit/files/path_resolver.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "messages/message_dictionary.h"
#include "presentation/pictures/picture_screenshots.h"
#include "save/services/save_services.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOutsideFolder =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kScreenshotFailed = "スクリーンショットの保存に失敗しました.";
constexpr const char* kCopyFailed = "ファイルのコピーに失敗しました。";
constexpr const char* kDataFolderRefused =
    "Dataフォルダ内の操作、または上位フォルダ(../)や(./)の指定はできません。";
constexpr int kJpegQuality = 85;

enum FileOperation : int32_t {
    kJpegScreenshot = 0,
    kMakeFolder = 1,
    kCopy = 2,
    kDelete = 3,
    kPngScreenshot = 4,
    kRealTimeWait = 5,
};

void ShowFileError(const char* message, const std::string& what) {
    ShowErrorScreen(true, LookupMessageText(message), what, FormatProcessingLocation());
}

// Text `index` of the running command, expanded in the interpreter's context.
std::string ExpandedPath(Game_EventInterpreter& in, size_t index) {
    return NameOfText(ExpandMessageText(std::string(CommandText(*in.CurrentCommand, index)),
                                        in.ThisMapEventId, in.ThisCommonEventId, in.MapId));
}

// False (after the message) for a name that may leave the game folder.
bool AcceptPath(const std::string& path) {
    if (IsSafeRelativePath(path)) return true;
    ShowFileError(kOutsideFolder, path);
    return false;
}

const std::string& ProgramFolder() {
    return Game().globals.ProgramFolder;
}

// The host path of a name below the program folder, resolved without regard to case.
std::string HostPath(const std::string& relative) {
    return kit::ResolvePath(ProgramFolder() + relative);
}

std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.empty() || text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// The name under which the picture cache knows a screenshot file: data files by their name
// with "/" separators, other files relative to the data folder.
std::string CachedImageName(const std::string& path) {
    const std::string slashed = Slashed(path);
    const std::string data = Slashed(Game().globals.DataFolderName);
    if (!data.empty() && slashed.compare(0, data.size(), data) == 0) return slashed;
    return "../" + path;
}

bool WriteScreenshot(const std::string& host_path, ScreenshotFormat format, int quality) {
    kit::Graphics& gfx = kit::Gfx();
    kit::PixelRows rows = gfx.Pixels(gfx.DrawTarget());
    if (rows.pixels == nullptr) return false;
    const RuntimeGlobals& g = Game().globals;
    rows.width = std::min(rows.width, g.ScreenWidth);
    rows.height = std::min(rows.height, g.ScreenHeight);
    rows.with_alpha = false;
    return format == ScreenshotFormat::kPng ? kit::WritePngFile(host_path, rows)
                                            : kit::WriteJpegFile(host_path, rows, quality);
}

void DeleteFile(const std::string& path) {
    if (!AcceptPath(path)) return;
    if (StartsWithNoCase(Slashed(path), Slashed(Game().globals.DataFolderName))) {
        ShowFileError(kDataFolderRefused, path);
        return;
    }
    if (!StaysInsideFolderOnDisk(ProgramFolder(), path, LastName::Keep)) return;
    const std::string host = HostPath(path);
    // Files only: a folder (or a link to one) is never removed with its contents.
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(host, error))) return;
    fs::remove(host, error);
    ForgetSlot(path);
}

}  // namespace

bool SaveScreenshotInGame(const std::string& path, ScreenshotFormat format, int quality,
                          bool report) {
    if (!AcceptPath(path)) return false;
    const bool ok = StaysInsideFolderOnDisk(ProgramFolder(), path) &&
                    WriteScreenshot(HostPath(path), format, quality);
    if (!report) return ok;
    if (!ok) {
        ShowFileError(kScreenshotFailed, path);
        return false;
    }
    RefreshPictureImagesNamed(CachedImageName(path));
    return true;
}

void MakeFolderInGame(const std::string& path) {
    if (!AcceptPath(path)) return;
    // A failure, an existing folder among them, is not reported.
    if (StaysInsideFolderOnDisk(ProgramFolder(), path, LastName::Keep))
        kit::MakeFolder(HostPath(path));
}

bool CopyFileInGame(const std::string& source, const std::string& target, bool report) {
    if (!AcceptPath(source) || !AcceptPath(target)) return false;
    const std::string& root = ProgramFolder();
    const std::string host_source = HostPath(source);
    bool ok = StaysInsideFolderOnDisk(root, source) &&
              StaysInsideFolderOnDisk(root, target, LastName::Keep) &&
              !kit::IsFolder(host_source) && kit::PathExists(host_source);
    if (ok) {
        const std::string host_target = HostPath(target);
        // A copy onto its own source (the same name in another case, say) is refused: the file
        // stays as it was. A target in place is replaced only once the copy is whole, a link
        // there is replaced rather than followed, and a folder there is never replaced.
        ok = !kit::SameFile(host_source, host_target) &&
             kit::CopyFile(host_source, host_target, true);
    }
    if (!ok && report) ShowFileError(kCopyFailed, source + " => " + target);
    return ok;
}

bool FileOperationCommand(Game_EventInterpreter& in) {
    switch (CommandArg(*in.CurrentCommand, 1)) {
        case kJpegScreenshot:
            SaveScreenshotInGame(ExpandedPath(in, 0), ScreenshotFormat::kJpeg, kJpegQuality, true);
            break;
        case kMakeFolder:
            MakeFolderInGame(ExpandedPath(in, 0));
            break;
        case kCopy: {
            const std::string source = ExpandedPath(in, 0);
            CopyFileInGame(source, ExpandedPath(in, 1), true);
            break;
        }
        case kDelete:
            DeleteFile(ExpandedPath(in, 0));
            break;
        case kPngScreenshot:
            SaveScreenshotInGame(ExpandedPath(in, 0), ScreenshotFormat::kPng, 0, true);
            break;
        case kRealTimeWait: {
            int32_t& debt = Game().control.WaitDebt;
            const int64_t wait =
                int64_t{debt} + in.GetOperandValue(CommandArg(*in.CurrentCommand, 2));
            debt = static_cast<int32_t>(std::clamp<int64_t>(wait, 0, INT32_MAX));
            break;
        }
        default:
            break;
    }
    return true;
}

bool EndMainEventCommand(Game_EventInterpreter&) {
    // Only a running main event has anything to end; its run loop ends it at its next pass.
    if (MainInterpreter().IsInterpreterRunning()) Interpreters().MainEventEndRequest = 1;
    return true;
}
