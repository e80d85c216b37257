#pragma once

// Starts the real player executable in a game folder on SDL's dummy video and audio drivers, as
// a player would start it, and waits for its exit status. For test targets that know
// PELTA_BINARY_DIR (every test executable does).

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace test_support {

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

// The player at `program` started in `folder` on the dummy drivers, its error output going to
// the file `errors`.
inline pid_t StartPlayerAt(const std::filesystem::path& program,
                           const std::filesystem::path& folder,
                           const std::filesystem::path& errors) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || dup2(file, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0) _exit(99);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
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

}  // namespace test_support
