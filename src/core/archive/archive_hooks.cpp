/*
 * Builds one archive reader, installs it into the file layer and points three start-up hooks at
 * it. Each lambda holds its own shared pointer to the same reader. The settings hook sets the
 * extension and key, then the priority. The preload hook passes the folders and the free physical
 * memory to the budgeted preload. The release hook drops one preload.
 */
#include "core/archive/archive_hooks.h"

#include "core/archive/archive_reader.h"
#include "core/archive/archive_startup.h"
#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"
#include "kit/system/system_info.h"

std::shared_ptr<ArchiveReader> ConnectArchiveHooks(SubsystemHooks& hooks) {
    std::shared_ptr<ArchiveReader> reader = InstallArchiveReader();
    hooks.SetUpArchiveReader = [reader](const std::string& extension, const std::string& key,
                                        int priority) {
        ConfigureArchiveReader(*reader, extension, key);
        reader->SetArchivePriorityFlag(priority);
    };
    hooks.PreloadArchives = [reader](const std::function<void()>& between) {
        // Folders are read from the game globals each time the hook runs, not when it is
        // connected, so changes made to them after connection are seen.
        const RuntimeGlobals& g = Game().globals;
        ArchiveStartupFolders folders;
        folders.program_folder = g.ProgramFolder;
        folders.data_folder_name = g.DataFolderName;
        return PreloadArchivesWithinBudget(*reader, folders, kit::AvailablePhysicalMemory(),
                                           between);
    };
    hooks.ReleaseArchive = [reader](const std::string& path) {
        reader->ReleasePreloadedArchive(path);
    };
    return reader;
}
