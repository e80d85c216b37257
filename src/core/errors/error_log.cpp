#include "core/errors/error_log.h"

#include <filesystem>
#include <system_error>

#include "core/game_state.h"
#include "kit/files/host_files.h"

namespace {

std::string ErrorLogPath() {
    return Game().globals.ProgramFolder + kErrorLogName;
}

}  // namespace

bool WriteErrorLog(const std::string& line) {
    const std::string path = ErrorLogPath();
    // The line as a text-mode append of the original platform writes "line\r\n": the line feed
    // becomes CR LF, so every line ends in CR CR LF.
    const std::string bytes = line + "\r\r\n";
    if (kit::AppendToFile(path, bytes)) return true;
    // Whatever held the name (a link, a FIFO, an unreadable file) goes, not what it leads to.
    std::error_code error;
    std::filesystem::remove(std::filesystem::u8path(path), error);
    kit::WriteWholeFile(path, bytes);
    return false;
}

bool DeleteErrorLog() {
    std::error_code error;
    std::filesystem::remove(std::filesystem::u8path(ErrorLogPath()), error);
    return true;
}
