#include "core/errors/error_log.h"

#include <filesystem>
#include <system_error>

#include "core/game_state.h"
#include "kit/files/host_files.h"

namespace {

// The line as a text-mode append of the original platform writes "line\r\n": the line feed
// becomes CR LF, so every line ends in CR CR LF.
constexpr std::string_view kLineEnd = "\r\r\n";

std::string ErrorLogPath() {
    return Game().globals.ProgramFolder + kErrorLogName;
}

// The path WriteErrorLogWithoutMemory writes to, made while memory could be had.
std::string& KeptErrorLogPath() {
    static std::string path;
    return path;
}

}  // namespace

bool WriteErrorLog(const std::string& line) {
    const std::string path = ErrorLogPath();
    const std::string bytes = line + std::string(kLineEnd);
    if (kit::AppendToFile(path, bytes)) return true;
    // Whatever held the name (a link, a FIFO, an unreadable file) goes, not what it leads to.
    std::error_code error;
    std::filesystem::remove(std::filesystem::u8path(path), error);
    kit::WriteWholeFile(path, bytes);
    return false;
}

bool DeleteErrorLog() {
    KeptErrorLogPath() = ErrorLogPath();
    std::error_code error;
    std::filesystem::remove(std::filesystem::u8path(KeptErrorLogPath()), error);
    return true;
}

bool WriteErrorLogWithoutMemory(std::span<const std::string_view> lines) {
    constexpr size_t kLinesMax = kit::kAppendPiecesMax / 2;
    const std::string& path = KeptErrorLogPath();
    if (path.empty() || lines.size() > kLinesMax) return false;
    std::string_view pieces[kit::kAppendPiecesMax];
    size_t count = 0;
    for (std::string_view line : lines) {
        pieces[count++] = line;
        pieces[count++] = kLineEnd;
    }
    return kit::AppendToHostFile(path.c_str(), std::span(pieces, count));
}
