/*
 * Finds the game's encrypted data and sets up the archive reader with a key. It probes one archive
 * file beside the data folder. When that probe returns 0, it scans the data folder's archives,
 * which must all share one format code, and uses that code instead. The format code chooses which
 * loaded key the reader gets, and each failure shows a message box and returns -1.
 */
#include "core/startup/archive_setup.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/errors/message_box.h"
#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"
#include "messages/message_dictionary.h"

namespace {

// The caption of start-up failures, shown as it is.
constexpr const char* kErrorCaption = "Error!";

// The message is looked up in the message dictionary before the arguments fill its %s places.
int Fail(const char* message, std::initializer_list<MessageArg> args) {
    ShowMessageBox(kErrorCaption, FormatMessageText(LookupMessageText(message), args),
                   MessageBoxButtons::Ok);
    return -1;
}

bool IsArchiveFormat(int result) {
    return result >= 10 && result <= 2007;
}

// The archives of the data folder, in the order of the folder search.
std::vector<std::string> ArchivesInFolder(const std::string& folder, const std::string& extension) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder give no names instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder), error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::string name = entry.path().filename().string();
        // A name must be longer than the extension, so a file named only the extension is left
        // out.
        if (name.size() > extension.size() && name.ends_with(extension)) names.push_back(name);
    }
    // The names are sorted, so the first file named in a mismatch report does not depend on the
    // folder's listing order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int SetUpArchives() {
    RuntimeGlobals& g = Game().globals;
    SubsystemHooks& hooks = Hooks();
    std::string key = hooks.LoadArchiveKey(1);
    std::string folder = g.ProgramFolder + g.DataFolderName;
    std::string archive = folder;
    // The archive path is the folder path less its last character, plus the extension: a folder
    // "Data/" with ".ext" gives "Data.ext".
    if (!archive.empty()) archive.pop_back();
    archive += g.ArchiveExtension;
    int result = hooks.ProbeArchiveFile(archive);
    if (result == -1)
        return Fail(
            "以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s",
            {folder});
    if (result == -3)
        return Fail(
            "以下の暗号化データは、現在の Pelta.exe では\r\n動作させられない未知のバージョンのため"
            "読み込めません。\r\n起動を中断します。\r\n\r\n %s",
            {archive});
    bool scanned = false;
    std::string folder_key;
    std::string failing_path = archive;
    if (result == 0) {
        scanned = true;
        folder_key = hooks.LoadArchiveKey(2);
        std::string first_file;
        int common = 0;
        for (const std::string& name : ArchivesInFolder(g.DataFolderPath, g.ArchiveExtension)) {
            const std::string path = g.DataFolderPath + name;
            const int probe = hooks.ProbeArchiveFile(path);
            if (probe == -3)
                return Fail(
                    "以下の暗号化データは、現在の Pelta.exe "
                    "では\r\n動作させられない未知のバージョン"
                    "のため読み込めません。\r\n起動を中断します。\r\n\r\n %s",
                    {path});
            if (probe == 9)
                return Fail(
                    "以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができませんで"
                    "した。\r\n起動を中断します。\r\n\r\n %s",
                    {path});
            // A probe that is neither a format code nor one of the failures above skips the file.
            if (!IsArchiveFormat(probe)) continue;
            if (common == 0) {
                common = probe;
                first_file = path;
            } else if (probe != common) {
                return Fail(
                    "以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されて"
                    "いなければデータを読み込むことはできません。\r\n起動を中断します。\r\n\r\n "
                    "%s\r\n\r\n %s",
                    {first_file, path});
            }
        }
        // With no archive of a known format in the folder, common stays 0 and the default case
        // keeps key 1.
        result = common;
    }
    switch (result) {
        case 10:
        case 11:
        case 12:
            // The fixed keys of the older archive formats are the archive reader's own.
            if (scanned && !folder_key.empty()) key = folder_key;
            break;
        case 1000:
            // Format 1000 falls back to key 3 only when key 1 came back empty.
            if (key.empty()) key = hooks.LoadArchiveKey(3);
            break;
        case -2:
        case 9:
            return Fail(
                "以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識でき"
                "ませんでした。起動を中止します。\r\n\r\n %s",
                {failing_path});
        default:
            break;
    }
    std::string extension = g.ArchiveExtension;
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    // The leading dot is removed from the extension first, and at most the first 63 bytes of the
    // key are passed.
    hooks.SetUpArchiveReader(extension, key.substr(0, 63), 0);
    // The key is not kept in memory once the reader has it.
    std::fill(key.begin(), key.end(), '\0');
    std::fill(folder_key.begin(), folder_key.end(), '\0');
    return 0;
}
