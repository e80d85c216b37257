#include "runtime/startup/archive_setup.h"

#include <cstdlib>
#include <memory>

#include "core/archive/archive_reader.h"
#include "core/archive/archive_startup.h"
#include "core/datafile/message_format.h"
#include "core/errors/message_box.h"
#include "core/errors/runtime_log.h"
#include "core/game_state.h"
#include "kit/files/host_files.h"
#include "kit/system/system_info.h"
#include "messages/message_dictionary.h"

namespace {

std::shared_ptr<ArchiveReader>& Reader() {
    static std::shared_ptr<ArchiveReader> reader;
    return reader;
}

// A data folder that is there but holds none of a game's data.
constexpr const char* kNoGameInFolder =
    "以下のフォルダにはゲームデータがありません（BasicData が見つかりません）、起動を中止します。"
    "\r\n\r\n %s";

ArchiveStartupFolders StartupFolders() {
    const RuntimeGlobals& g = Game().globals;
    ArchiveStartupFolders folders;
    folders.program_folder = g.ProgramFolder;
    folders.data_folder_name = g.DataFolderName;
    return folders;
}

// Whether the data found holds a game: every game keeps its settings, databases and common
// events below "BasicData", as a folder or as an archive of that name, inside the data folder or
// inside an archive of the whole data folder. A folder without it (the player started with
// "-f ." in a folder that is no game) would only be filled with a settings file of no game.
bool DataHoldsAGame(const std::string& archive_extension) {
    const RuntimeGlobals& g = Game().globals;
    std::string whole_archive = g.ProgramFolder + g.DataFolderName;
    if (!whole_archive.empty() && whole_archive.back() == '/') whole_archive.pop_back();
    if (kit::PathExists(whole_archive + archive_extension)) return true;
    return kit::IsFolder(g.DataFolderPath + "BasicData") ||
           kit::PathExists(g.DataFolderPath + "BasicData" + archive_extension);
}

void RefuseTheStart(const std::string& why) {
    ShowMessageBox(kArchiveErrorCaption, why + "\r\n\r\n" + LookupMessageText(kWhereTheGameIs),
                   MessageBoxButtons::Ok);
}

}  // namespace

int SetUpArchives() {
    RuntimeGlobals& g = Game().globals;
    // A fresh reader for every start, in the file layer before the data is looked for.
    Reader() = InstallArchiveReader();
    Reader()->SetLog(AppendRuntimeLog);
    ArchiveStartupOutcome outcome = SetUpArchiveKeyAndProbe(StartupFolders(), g.ArchiveExtension);
    // The key file may have chosen another extension, also when the start stops here.
    g.ArchiveExtension = outcome.archive_extension;
    if (!outcome.ok) {
        if (outcome.data_missing)
            RefuseTheStart(outcome.message);
        else
            ShowMessageBox(kArchiveErrorCaption, outcome.message, MessageBoxButtons::Ok);
        return -1;
    }
    if (!DataHoldsAGame(outcome.archive_extension)) {
        RefuseTheStart(FormatMessageText(LookupMessageText(kNoGameInFolder), {g.DataFolderPath}));
        return -1;
    }
    ConfigureArchiveReader(*Reader(), outcome.archive_extension, outcome.key);
    Reader()->SetArchivePriorityFlag(0);
    // The key is not kept in memory once the reader has it. The buffer is overwritten with the
    // process's C generator, whose draws the loading screen's random pick follows.
    WipeArchiveKeyBuffer(&outcome.key, [] { return std::rand(); });
    return 0;
}

std::vector<std::string> PreloadGameArchives(const std::function<void()>& between) {
    if (!Reader()) return {};
    return PreloadArchivesWithinBudget(*Reader(), StartupFolders(), kit::AvailablePhysicalMemory(),
                                       between);
}

void ReleasePreloadedArchive(const std::string& path) {
    if (Reader()) Reader()->ReleasePreloadedArchive(path);
}
