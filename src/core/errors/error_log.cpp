#include "core/errors/error_log.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/game_state.h"

namespace {

std::string ErrorLogPath() {
    return Game().globals.ProgramFolder + kErrorLogName;
}

// The line as a text-mode append of the original platform writes "line\r\n": the line feed
// becomes CR LF, so every line ends in CR CR LF.
bool AppendLine(std::FILE* file, const std::string& line) {
    std::string bytes = line;
    bytes += "\r\r\n";
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

bool WriteErrorLog(const std::string& line) {
    const std::string path = ErrorLogPath();
    if (std::FILE* file = std::fopen(path.c_str(), "ab")) {
        AppendLine(file, line);
        std::fclose(file);
        return true;
    }
    std::error_code error;
    std::filesystem::remove(std::filesystem::u8path(path), error);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) std::fclose(file);
    if (std::FILE* file = std::fopen(path.c_str(), "ab")) {
        AppendLine(file, line);
        std::fclose(file);
    }
    return false;
}

bool DeleteErrorLog() {
    std::error_code error;
    std::filesystem::remove(std::filesystem::u8path(ErrorLogPath()), error);
    return true;
}
