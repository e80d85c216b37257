#pragma once

// Starts the real player executable in a game folder on SDL's dummy video and audio drivers, as
// a player would start it, and waits for its steps and its exit status, bounded by the player's
// own time. For test targets that know PELTA_BINARY_DIR (every test executable does).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "support/per_test_watchdog.h"
#include "support/sanitizer_build.h"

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

// The player's own time since the clock was made: the time passed, less the most that any one
// of its threads stood ready to run meanwhile while the processor ran other processes. A busy
// machine stretches the player's start and frames many times over, and the thread whose work a
// test waits for (the game's, or a reader's below the game's priority) waits for the processor
// as long; a player that hangs, blocked or spinning alone, does not, so its own time runs as the
// clock's. The per-test watchdog counts a test's own thread so (per_test_watchdog.h).
class PlayerOwnTime {
  public:
    explicit PlayerOwnTime(pid_t pid) : pid_(pid), started_(std::chrono::steady_clock::now()) {
        for (const auto& [thread, delay] : DelaysNow()) delay_at_start_[thread] = delay;
    }

    double Seconds() {
        for (const auto& [thread, delay] : DelaysNow()) {
            const auto at_start = delay_at_start_.find(thread);
            // A thread made since the clock started waited all its waits since then.
            const int64_t since =
                delay - (at_start == delay_at_start_.end() ? 0 : at_start->second);
            // A thread that ended keeps the figure last read.
            int64_t& most = delay_since_[thread];
            most = std::max(most, since);
        }
        int64_t waited_ns = 0;
        for (const auto& [thread, since] : delay_since_) waited_ns = std::max(waited_ns, since);
        const std::chrono::duration<double> passed = std::chrono::steady_clock::now() - started_;
        return passed.count() - double(waited_ns) / 1e9;
    }

  private:
    // Each thread's time ready to run so far, by its id; none where the system does not say.
    std::map<std::string, int64_t> DelaysNow() const {
        std::map<std::string, int64_t> delays;
        std::error_code error;
        const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
        for (std::filesystem::directory_iterator thread(tasks, error), end; !error && thread != end;
             thread.increment(error)) {
            const int64_t delay = RunDelayNsIn((thread->path() / "schedstat").c_str());
            if (delay >= 0) delays[thread->path().filename().string()] = delay;
        }
        return delays;
    }

    pid_t pid_;
    std::chrono::steady_clock::time_point started_;
    std::map<std::string, int64_t> delay_at_start_;
    std::map<std::string, int64_t> delay_since_;
};

// The bounds of the waits below, in the player's own time: each step a test waits for comes in a
// second or two of it, so a step that never comes (a hang, or a game that plays on without it)
// fails the test in seconds, not at the suite's timeout. The sanitizers slow the player itself.
#ifdef PELTA_ANY_SANITIZER
inline constexpr int kPlayerStepSeconds = 60;
inline constexpr int kPlayerEndSeconds = 120;
#else
inline constexpr int kPlayerStepSeconds = 30;
inline constexpr int kPlayerEndSeconds = 60;
#endif

// The wait status of the player `pid` once it ended, or nothing when it still ran after `seconds`
// of its own time: the test fails then, saying so, and the player is killed.
inline std::optional<int> WaitForEnd(pid_t pid, int seconds = kPlayerEndSeconds) {
    PlayerOwnTime own(pid);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (own.Seconds() >= seconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the player did not end within " << seconds
                          << " s of its own time (its waits for a busy machine's processor left "
                             "out), and was killed";
            return std::nullopt;
        }
        usleep(10'000);
    }
    return status;
}

// The exit status, or -1 when the process did not exit by itself: also when it still ran after
// `seconds` of its own time (a player that hangs, or plays on where it should have ended), and
// was killed.
inline int WaitForExit(pid_t pid, int seconds = kPlayerEndSeconds) {
    const std::optional<int> status = WaitForEnd(pid, seconds);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// Waits until `reached` holds, or the player `pid` has ended (it never will then; the player is
// left to be reaped by WaitForExit), or the player has run `seconds` of its own time without it:
// the test fails then, saying that `awaited` did not come. True when `reached` holds.
inline bool WaitWhilePlayerRuns(pid_t pid, const std::function<bool()>& reached,
                                std::string_view awaited = "what the test waits for",
                                int seconds = kPlayerStepSeconds) {
    PlayerOwnTime own(pid);
    for (;;) {
        if (reached()) return true;
        siginfo_t ended{};
        if (waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
            return reached();
        if (own.Seconds() >= seconds) {
            if (reached()) return true;
            ADD_FAILURE() << "the player ran " << seconds
                          << " s of its own time (its waits for a busy machine's processor left "
                             "out) and "
                          << awaited << " did not come";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Waits until `reached` says so (see WaitWhilePlayerRuns), lets the player run on a little, ends
// it as a desktop does and returns its exit status.
inline int EndPlayerOnce(pid_t pid, const std::function<bool()>& reached,
                         std::string_view awaited = "what the test waits for") {
    WaitWhilePlayerRuns(pid, reached, awaited);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGTERM);
    return WaitForExit(pid);
}

// EndPlayerOnce, once `path` exists.
inline int EndPlayerOnceThere(pid_t pid, const std::filesystem::path& path) {
    return EndPlayerOnce(
        pid, [&] { return std::filesystem::exists(path); }, path.string());
}

// EndPlayerOnce, once `path` exists or the error log of the game in `folder` holds `logged` (the
// error screen waits for the player).
inline int EndPlayerOnceThereOrLogged(pid_t pid, const std::filesystem::path& path,
                                      const std::filesystem::path& folder,
                                      const std::string& logged) {
    return EndPlayerOnce(
        pid,
        [&] {
            return std::filesystem::exists(path) ||
                   ReadIfThere(folder / "Game_ErrorLog.txt").find(logged) != std::string::npos;
        },
        path.string() + " (or \"" + logged + "\" in the error log)");
}

}  // namespace test_support
