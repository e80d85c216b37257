#pragma once

// Starting the real player (or another program that writes the player's first-frame line) in a
// fresh process for the start benchmarks, and reading what it took to its first frame: the wall
// time from just before the process was made, the processor time of all its threads (from the
// line, which the player writes when PELTA_FIRST_FRAME_STAMP is set), the shared objects it has
// mapped and its minor page faults.

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/frame/first_frame_stamp.h"

namespace bench_support {

namespace fs = std::filesystem;

inline constexpr int kStartTimeoutMs = 30'000;

inline int64_t MonotonicMicros() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// The build folder: this program lives in <build>/bench.
inline fs::path BuildFolder() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path().parent_path();
}

inline fs::path FromEnvironment(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? fs::path(value) : fallback;
}

// The X display the window runs take: the one of the environment, or a virtual display started
// at the first need and ended with this program. Empty when there is neither.
class Display {
  public:
    ~Display() {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

    const std::string& Name() {
        if (!tried_) {
            tried_ = true;
            const char* own = std::getenv("DISPLAY");
            name_ = own != nullptr && *own != '\0' ? own : StartVirtual();
        }
        return name_;
    }

  private:
    // Xvfb on a display number far above the ones people and tools take, the next one tried
    // while a number is taken; it writes the number to the pipe once it takes connections.
    std::string StartVirtual() {
        for (int number = 150; number < 250; ++number) {
            if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
            int ends[2];
            if (pipe(ends) != 0) return {};
            const pid_t pid = fork();
            if (pid == 0) {
                close(ends[0]);
                const std::string fd = std::to_string(ends[1]);
                const std::string display = ":" + std::to_string(number);
                // Never reset: by default the server resets whenever its last client leaves,
                // after every start, and the next start connecting then finds no display.
                execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                       "1024x768x24", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
                _exit(127);
            }
            close(ends[1]);
            if (pid < 0) {
                close(ends[0]);
                return {};
            }
            pollfd ready{ends[0], POLLIN, 0};
            char text[32] = {};
            ssize_t size = 0;
            if (poll(&ready, 1, 30'000) == 1) size = read(ends[0], text, sizeof text - 1);
            close(ends[0]);
            if (size > 0 && std::atoi(text) == number) {
                server_ = pid;
                return ":" + std::to_string(number);
            }
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
            // Xvfb missing: no further number will do better.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return {};
        }
        return {};
    }

    bool tried_ = false;
    std::string name_;
    pid_t server_ = 0;
};

inline Display& TheDisplay() {
    static Display display;
    return display;
}

// A copy of a game (the demo) that the runs may write into, removed afterwards; an empty source
// gives an empty folder. `name` tells the copies of one run apart.
struct GameCopy {
    fs::path path;
    GameCopy(const std::string& name, const fs::path& source)
        : path(fs::temp_directory_path() /
               ("pelta-bench-" + name + "-" + std::to_string(getpid()))) {
        fs::remove_all(path);
        if (source.empty()) {
            fs::create_directories(path);
        } else {
            fs::copy(source, path, fs::copy_options::recursive);
        }
    }
    ~GameCopy() {
        std::error_code error;
        fs::remove_all(path, error);
    }
};

// The core the started programs run on.
inline int BenchCore() {
    if (const char* chosen = std::getenv("PELTA_BENCH_CPU")) return std::atoi(chosen);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) last = cpu;
    return last;
}

// The shared objects the process `pid` has mapped (each file once).
inline int MappedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", line.rfind('/')) != std::string::npos)
            files.insert(line.substr(path));
    }
    return static_cast<int>(files.size());
}

// The minor page faults of the process `pid` so far: each is a first touch of a fresh page, which
// costs far more on some machines than on others.
inline double MinorFaults(pid_t pid) {
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr) return 0;
    char text[1024] = {};
    const size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[size] = '\0';
    // The fields after the command name (which may hold blanks) start after its ")".
    const char* rest = std::strrchr(text, ')');
    unsigned long long faults = 0;
    if (rest == nullptr || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %llu", &faults) != 1)
        return 0;
    return double(faults);
}

struct Program {
    fs::path executable;
    std::vector<std::string> arguments;
};

// In a child process: becomes the program with its arguments; the child ends with status 98 when
// it cannot be run.
[[noreturn]] inline void ExecProgram(const Program& program) {
    std::vector<char*> argv{const_cast<char*>(program.executable.c_str())};
    for (const std::string& argument : program.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.executable.c_str(), argv.data());
    _exit(98);
}

struct StartTimes {
    double wall_ms = 0;       // from just before the process was made to its first frame
    double processor_ms = 0;  // the processor time it had used by then (all its threads)
    double thread_ms = 0;     // that of its game thread alone (0 when the line does not say)
    int libraries = 0;        // the shared objects mapped at its first frame
    double faults = 0;        // the minor page faults until then (read just after)
};

// What a first-frame stamp says, in microseconds.
struct Stamp {
    int64_t wall = 0;
    int64_t processor = 0;
    int64_t thread = 0;  // 0 when the line does not say
};

// The first line of `output` that is a first-frame stamp, waiting at most until `deadline`.
inline std::optional<Stamp> ReadStamp(FILE* output, int64_t deadline) {
    const int fd = fileno(output);
    std::string pending;
    char chunk[512];
    for (;;) {
        const int64_t left_ms = (deadline - MonotonicMicros()) / 1000;
        pollfd readable{fd, POLLIN, 0};
        if (left_ms <= 0 || poll(&readable, 1, static_cast<int>(left_ms)) != 1) return {};
        const ssize_t size = read(fd, chunk, sizeof chunk);
        if (size <= 0) return {};
        pending.append(chunk, size_t(size));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            long long wall = 0, processor = 0, thread = 0;
            if (std::sscanf(pending.c_str(), "pelta: first frame %lld cpu %lld thread %lld", &wall,
                            &processor, &thread) >= 2)
                return Stamp{int64_t(wall), int64_t(processor), int64_t(thread)};
            pending.erase(0, end + 1);
        }
    }
}

// How a program is started: on the dummy drivers (no display) or in a window on `display`, on
// one core (BenchCore) or on any, with more environment variables ("NAME=value").
struct StartOptions {
    std::string display;
    bool one_core = true;
    std::vector<std::string> environment;
};

// One start of `program` in `folder` until its first frame; nothing when it showed none. It is
// asked to close after that (SDL turns the termination signal into a request to close the
// window) and waited for.
inline std::optional<StartTimes> TimeOneStart(const Program& program, const fs::path& folder,
                                              const StartOptions& options) {
    const std::string& display = options.display;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    const int core = options.one_core ? BenchCore() : -1;
    const int64_t started = MonotonicMicros();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        dup2(pipe_ends[1], STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(99);
        if (core >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            sched_setaffinity(0, sizeof one, &one);
        }
        if (display.empty()) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        } else {
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("DISPLAY", display.c_str(), 1);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv(kFirstFrameStampVariable, "1", 1);
        for (const std::string& variable : options.environment)
            putenv(const_cast<char*>(variable.c_str()));
        ExecProgram(program);
    }
    close(pipe_ends[1]);
    if (pid < 0) {
        close(pipe_ends[0]);
        return {};
    }
    FILE* output = fdopen(pipe_ends[0], "r");
    const auto stamp = ReadStamp(output, started + int64_t(kStartTimeoutMs) * 1000);
    std::optional<StartTimes> times;
    if (stamp) {
        times = StartTimes{double(stamp->wall - started) / 1e3, double(stamp->processor) / 1e3,
                           double(stamp->thread) / 1e3, MappedLibraries(pid), MinorFaults(pid)};
    }
    kill(pid, stamp ? SIGTERM : SIGKILL);
    // The closing words are read away, so that the program never waits on a full pipe; one
    // that has not closed within the time limit is killed.
    const int64_t closing_deadline = MonotonicMicros() + int64_t(kStartTimeoutMs) * 1000;
    char drain[512];
    for (;;) {
        pollfd readable{pipe_ends[0], POLLIN, 0};
        const int64_t left_ms = (closing_deadline - MonotonicMicros()) / 1000;
        if (left_ms <= 0 || poll(&readable, 1, static_cast<int>(left_ms)) != 1) {
            kill(pid, SIGKILL);
            break;
        }
        if (read(pipe_ends[0], drain, sizeof drain) <= 0) break;
    }
    waitpid(pid, nullptr, 0);
    std::fclose(output);
    return times;
}

}  // namespace bench_support
