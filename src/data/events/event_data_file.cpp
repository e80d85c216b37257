#include "data/events/event_data_file.h"

#include <filesystem>
#include <system_error>

#include "core/datafile/file_bytes.h"

std::optional<std::vector<uint8_t>> ReadEventDataFile(std::string_view path) {
    std::error_code error;
    if (path.empty() || std::filesystem::is_directory(std::filesystem::path(path), error)) {
        return std::nullopt;
    }
    return ReadDataFileBytes(path);
}
