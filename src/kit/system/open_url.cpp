/*
 * Hands an http or https address, or an existing file's absolute path, to xdg-open as its single
 * argument, spawned straight from PATH with the process environment and no shell. A detached
 * thread waits for the child so that it does not linger. Both public functions check their input
 * first, then share SpawnDesktopOpener.
 */
#include "kit/system/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "kit/system/thread_start.h"

extern char** environ;

namespace kit {

namespace {

bool HasWebScheme(const std::string& url) {
    std::string scheme = url.substr(0, url.find("://") + 3);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http://" || scheme == "https://") && url.size() > scheme.size();
}

// Runs the desktop's opener with one argument, found on PATH, without a shell.
bool SpawnDesktopOpener(std::string argument) {
    std::string program = "xdg-open";
    // argv needs writable char*, which is why the argument arrives by value.
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    // The opener usually returns at once; reaping it off the game thread keeps no zombie.
    std::thread reaper;
    if (StartThread(reaper, [pid] {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }))
        reaper.detach();
    else
        ReportNoThread(WithoutThread::kOpenerLeftUnreaped);
    return true;
}

}  // namespace

bool OpenUrlWithDesktop(const std::string& url) {
    if (!HasWebScheme(url)) return false;
    return SpawnDesktopOpener(url);
}

bool OpenFileWithDesktop(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error)) return false;
    const fs::path absolute = fs::absolute(path, error);
    if (error) return false;
    return SpawnDesktopOpener(absolute.lexically_normal().string());
}

}  // namespace kit
