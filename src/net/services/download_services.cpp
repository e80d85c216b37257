/*
 * Merges what earlier downloads left in the data folder's "_NetDownloadData" folder into the data
 * folder, and reaches the download settings kept in the game state.
 */
#include "net/services/download_services.h"

#include "core/files/file_utils.h"
#include "core/game_state.h"
#include "kit/files/host_files.h"

void MergeDownloadedData() {
    const std::string data = Game().globals.DataFolderPath;
    if (data.empty()) return;
    const std::string downloaded = data + "_NetDownloadData";
    if (!kit::IsFolder(downloaded)) return;
    std::string destination = data;
    // The destination then names the folder itself.
    if (destination.back() == '/') destination.pop_back();
    MoveDirectoryTree(downloaded, destination);
    // Whatever could not be moved stays for the next start.
    kit::RemoveEmptyFolder(downloaded);
}

DownloadSettings& GameDownloadSettings() {
    return Game().Part<DownloadSettings>();
}
