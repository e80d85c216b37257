#include "core/errors/runtime_log.h"

#include <cstdio>
#include <mutex>

namespace {

// Process wiring rather than game state: the file stays open from the start-up to the end.
struct RuntimeLog {
    std::mutex lock;
    std::FILE* file = nullptr;
};

RuntimeLog& Log() {
    static RuntimeLog log;
    return log;
}

}  // namespace

void SwitchRuntimeLog(bool on, const std::string& folder) {
    RuntimeLog& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.file != nullptr) {
        std::fclose(log.file);
        log.file = nullptr;
    }
    if (on) log.file = std::fopen((folder + kRuntimeLogName).c_str(), "wb");
}

void AppendRuntimeLog(std::string_view text) {
    RuntimeLog& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.file == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), log.file);
    std::fflush(log.file);
}
