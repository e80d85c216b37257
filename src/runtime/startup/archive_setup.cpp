#include "runtime/startup/archive_setup.h"

#include <cstdlib>

#include "core/archive/archive_startup.h"
#include "core/errors/message_box.h"
#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"

int SetUpArchives() {
    RuntimeGlobals& g = Game().globals;
    ArchiveStartupFolders folders;
    folders.program_folder = g.ProgramFolder;
    folders.data_folder_name = g.DataFolderName;
    ArchiveStartupOutcome outcome = SetUpArchiveKeyAndProbe(folders, g.ArchiveExtension);
    // The key file may have chosen another extension, also when the start stops here.
    g.ArchiveExtension = outcome.archive_extension;
    if (!outcome.ok) {
        ShowMessageBox(kArchiveErrorCaption, outcome.message, MessageBoxButtons::Ok);
        return -1;
    }
    Hooks().SetUpArchiveReader(outcome.archive_extension, outcome.key, 0);
    // The key is not kept in memory once the reader has it. The buffer is overwritten with the
    // process's C generator, whose draws the loading screen's random pick follows.
    WipeArchiveKeyBuffer(&outcome.key, [] { return std::rand(); });
    return 0;
}
