#include "core/archive/archive_hooks.h"

#include "core/archive/archive_key_file.h"
#include "core/archive/archive_probe.h"
#include "core/archive/archive_reader.h"
#include "core/archive/archive_startup.h"
#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"

std::shared_ptr<ArchiveReader> ConnectArchiveHooks(SubsystemHooks& hooks) {
    std::shared_ptr<ArchiveReader> reader = InstallArchiveReader();
    // Request 1 reads the key file next to the program; later requests the data folder's.
    hooks.LoadArchiveKey = [](int request) {
        RuntimeGlobals& g = Game().globals;
        return LoadArchiveKey(
            request == 1 ? ArchiveKeyPlace::kProgramFolder : ArchiveKeyPlace::kDataFolder,
            g.ProgramFolder, g.DataFolderName, &g.ArchiveExtension);
    };
    hooks.ProbeArchiveFile = [](const std::string& path) { return ProbeArchiveFile(path); };
    hooks.SetUpArchiveReader = [reader](const std::string& extension, const std::string& key,
                                        int priority) {
        ConfigureArchiveReader(*reader, extension, key);
        reader->SetArchivePriorityFlag(priority);
    };
    hooks.PreloadArchive = [reader](const std::string& path) {
        return reader->PreloadArchive(path) == 0;
    };
    hooks.ReleaseArchive = [reader](const std::string& path) {
        reader->ReleasePreloadedArchive(path);
    };
    return reader;
}
