#include "net/services/download_services.h"

#include <filesystem>
#include <system_error>

#include "core/files/file_utils.h"
#include "core/game_state.h"

void MergeDownloadedData() {
    const std::string data = Game().globals.DataFolderPath;
    const std::string downloaded = data + "_NetDownloadData";
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::u8path(downloaded), error)) return;
    if (MoveDirectoryTree(downloaded, data) == 1)
        std::filesystem::remove_all(std::filesystem::u8path(downloaded), error);
}

void PollDownload() {}
void CancelDownload() {}
