#pragma once

// Starts the real player executable in a game folder on SDL's dummy video and audio drivers, as
// a player would start it, and waits for its exit status. For test targets that know
// PELTA_BINARY_DIR (every test executable does).

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// The bytes of a file the player writes (its settings, a log), or nothing while it is not there.
inline std::string ReadIfThere(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const char* PlayerExecutable() {
    return PELTA_BINARY_DIR "/src/app/pelta";
}

// The player's process id, started with `folder` as its current folder.
inline pid_t StartPlayer(const std::filesystem::path& folder) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(99);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(PlayerExecutable(), PlayerExecutable(), static_cast<char*>(nullptr));
        _exit(98);
    }
    return pid;
}

// One change to the player's environment: a null `value` unsets `name`.
struct EnvironmentChange {
    const char* name;
    const char* value;
};

// The process id of the player at `program`, started with `folder` as its current folder and
// its standard error written to `log`, with `changes` made to its environment after the dummy
// drivers are chosen, and given `arguments` on its command line.
inline pid_t StartPlayerLogging(const std::filesystem::path& folder,
                                const std::filesystem::path& log,
                                const std::filesystem::path& program = PlayerExecutable(),
                                const std::vector<EnvironmentChange>& changes = {},
                                const std::vector<std::string>& arguments = {}) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDERR_FILENO) < 0) _exit(97);
        if (chdir(folder.c_str()) != 0) _exit(99);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const EnvironmentChange& change : changes) {
            if (change.value == nullptr)
                unsetenv(change.name);
            else
                setenv(change.name, change.value, 1);
        }
        execv(program.c_str(), argv.data());
        _exit(98);
    }
    return pid;
}

// The exit status, or -1 when the process did not exit by itself: also when it still ran after
// `seconds` (a player that hangs, or plays on where it should have ended), and was killed.
inline int WaitForExit(pid_t pid, int seconds = 120) {
    int status = 0;
    for (int waited_ms = 0; waitpid(pid, &status, WNOHANG) == 0; waited_ms += 10) {
        if (waited_ms >= seconds * 1000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10'000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until `reached` holds, or the player `pid` has ended (it never will then; the player is
// left to be reaped by WaitForExit). The bound lies far past what a loaded machine takes, so a
// test fails on what it checks, not on the time it allowed. True when `reached` holds.
inline bool WaitWhilePlayerRuns(pid_t pid, const std::function<bool()>& reached,
                                int seconds = 300) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (reached()) return true;
        siginfo_t ended{};
        if (waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
            return reached();
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Waits until `reached` says so (see WaitWhilePlayerRuns), lets the player run on a little, ends
// it as a desktop does and returns its exit status.
inline int EndPlayerOnce(pid_t pid, const std::function<bool()>& reached) {
    WaitWhilePlayerRuns(pid, reached);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGTERM);
    return WaitForExit(pid);
}

// EndPlayerOnce, once `path` exists.
inline int EndPlayerOnceThere(pid_t pid, const std::filesystem::path& path) {
    return EndPlayerOnce(pid, [&] { return std::filesystem::exists(path); });
}

// EndPlayerOnce, once `path` exists or the error log of the game in `folder` holds `logged` (the
// error screen waits for the player).
inline int EndPlayerOnceThereOrLogged(pid_t pid, const std::filesystem::path& path,
                                      const std::filesystem::path& folder,
                                      const std::string& logged) {
    return EndPlayerOnce(pid, [&] {
        return std::filesystem::exists(path) ||
               ReadIfThere(folder / "Game_ErrorLog.txt").find(logged) != std::string::npos;
    });
}

}  // namespace test_support
