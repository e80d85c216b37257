#include "runtime/startup/archive_setup.h"

#include <cstdlib>
#include <memory>

#include "core/archive/archive_reader.h"
#include "core/archive/archive_startup.h"
#include "core/errors/message_box.h"
#include "core/errors/runtime_log.h"
#include "core/game_state.h"
#include "kit/system/system_info.h"

namespace {

std::shared_ptr<ArchiveReader>& Reader() {
    static std::shared_ptr<ArchiveReader> reader;
    return reader;
}

ArchiveStartupFolders StartupFolders() {
    const RuntimeGlobals& g = Game().globals;
    ArchiveStartupFolders folders;
    folders.program_folder = g.ProgramFolder;
    folders.data_folder_name = g.DataFolderName;
    return folders;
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
        ShowMessageBox(kArchiveErrorCaption, outcome.message, MessageBoxButtons::Ok);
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
