#pragma once

// Starting a program that plays sound (the real player, or a reference that writes the player's
// first-frame line) in a fresh process until its first frame and its first sound, for the
// benchmarks of what a player waits for or holds before its music sounds. Sound goes to SDL's
// disk audio driver, which writes what is played to a file at the pace of a sound device; the
// first sound is when the first sample that is not silence reaches that file (read every 5 ms),
// the first frame when the program writes its first-frame line (PELTA_FIRST_FRAME_STAMP).

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "player_start.h"

namespace bench_support {

inline constexpr int64_t kFirstSoundGiveUpMs = 60'000;

// Keeps this process (and what it starts) on `cores`; any core when none is given.
inline void PinTo(const std::vector<int>& cores) {
    if (cores.empty()) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int core : cores) CPU_SET(core, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// Whether the first `size` of `bytes` hold anything but silence (zero samples).
inline bool Sounds(const std::vector<char>& bytes, size_t size) {
    return std::any_of(bytes.begin(), bytes.begin() + long(size), [](char b) { return b != 0; });
}

// The most memory the process `pid` has held since it became what it runs, in KiB (its VmHWM).
// Not a child's ru_maxrss: that counts the pages of this process the child was forked with.
inline long PeakKibSinceExec(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

struct FirstTimes {
    double frame_ms = 0;  // from just before the process was made
    double sound_ms = 0;
    long peak_kib = 0;  // the most memory it held until both had come
};

// One start of `program` in `folder` on `cores` until its first frame and its first sound;
// nothing when either did not come within a minute. It is asked to close after that.
inline std::optional<FirstTimes> TimeFirstSound(const Program& program, const fs::path& folder,
                                                const std::vector<int>& cores) {
    const fs::path sound = folder / "played.raw";
    fs::remove(sound);
    int ends[2];
    if (pipe(ends) != 0) return {};
    const int64_t started = MonotonicMicros();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        dup2(ends[1], STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(99);
        PinTo(cores);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
        setenv(kFirstFrameStampVariable, "1", 1);
        ExecProgram(program);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return {};
    }
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::string said;
    std::optional<double> frame_ms, sound_ms;
    std::ifstream played;
    std::vector<char> chunk(1 << 16);
    while ((!frame_ms || !sound_ms) && MonotonicMicros() - started < kFirstSoundGiveUpMs * 1000) {
        pollfd readable{ends[0], POLLIN, 0};
        poll(&readable, 1, 5);
        char text[512];
        for (ssize_t size; (size = read(ends[0], text, sizeof text)) > 0;)
            said.append(text, size_t(size));
        long long wall = 0, processor = 0;
        const size_t line = said.find("pelta: first frame ");
        if (!frame_ms && line != std::string::npos &&
            std::sscanf(said.c_str() + line, "pelta: first frame %lld cpu %lld", &wall,
                        &processor) == 2)
            frame_ms = double(wall - started) / 1e3;
        if (!played.is_open()) played.open(sound, std::ios::binary);
        if (played.is_open() && !sound_ms) {
            played.clear();
            played.read(chunk.data(), std::streamsize(chunk.size()));
            if (Sounds(chunk, size_t(played.gcount())))
                sound_ms = double(MonotonicMicros() - started) / 1e3;
        }
    }
    const long peak_kib = frame_ms && sound_ms ? PeakKibSinceExec(pid) : 0;
    kill(pid, SIGTERM);
    int status = 0;
    const int64_t closing = MonotonicMicros();
    while (waitpid(pid, &status, WNOHANG) == 0) {
        char drain[512];
        while (read(ends[0], drain, sizeof drain) > 0) {
        }
        if (MonotonicMicros() - closing > kFirstSoundGiveUpMs * 1000) kill(pid, SIGKILL);
        usleep(10'000);
    }
    close(ends[0]);
    fs::remove(sound);
    if (!frame_ms || !sound_ms) return {};
    return FirstTimes{*frame_ms, *sound_ms, peak_kib};
}

}  // namespace bench_support
