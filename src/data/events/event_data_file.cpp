/*
 * Both readers return nullopt for an empty path or a folder, and otherwise read the file's first
 * piece or the whole of it.
 */
#include "data/events/event_data_file.h"

#include <filesystem>
#include <system_error>

#include "core/datafile/file_bytes.h"

namespace {

bool NamesAFile(std::string_view path) {
    std::error_code error;
    // The error_code overload does not throw; a path it cannot check counts as a file.
    return !path.empty() && !std::filesystem::is_directory(std::filesystem::path(path), error);
}

}  // namespace

std::optional<DataFileRead> ReadEventDataFileStart(std::string_view path) {
    if (!NamesAFile(path)) return std::nullopt;
    return ReadDataFileStart(path);
}

std::optional<FileBuffer> ReadEventDataFile(std::string_view path) {
    if (!NamesAFile(path)) return std::nullopt;
    return ReadDataFileWhole(path);
}
