// A sound font is loaded only where the memory its load may need (the font's size and 64 MB more)
// can be had: otherwise the synthesizer's library is never asked, MIDI stays off and the error
// output says why. Each case runs in a child process whose address space is limited to what it
// has mapped and a headroom.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "kit/audio/audio.h"
#include "kit/audio/midi.h"
#include "kit/audio/midi_font_memory.h"
#include "kit/backend/headless_backend.h"
#include "support/sanitizer_build.h"
#include "support/temp_dir.h"

namespace {

constexpr uint64_t kMegabyte = uint64_t(1) << 20;

// This process's address space now, in bytes.
uint64_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Runs `work` in a child process whose address space may grow by `headroom` bytes, with its
// error output in `log`: its exit status, or -1 when it did not exit by itself.
template <typename Work>
int InLimitedChild(uint64_t headroom, const std::filesystem::path& log, Work work) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDERR_FILENO) < 0) _exit(97);
        const rlim_t limit = rlim_t(AddressSpace() + headroom);
        const rlimit space{limit, limit};
        if (setrlimit(RLIMIT_AS, &space) != 0) _exit(96);
        _exit(work());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MidiFontMemoryTest, TheLoadMayNeedTheFontsSizeAndAMargin) {
    EXPECT_EQ(kit::SoundFontLoadBytes(0), 64 * kMegabyte);
    EXPECT_EQ(kit::SoundFontLoadBytes(148 * kMegabyte), 212 * kMegabyte);
    EXPECT_EQ(kit::SoundFontLoadBytes(UINT64_MAX), SIZE_MAX);
}

TEST(MidiFontMemoryTest, MemoryIsFoundWithinTheAddressSpaceLeft) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory takes more than any address-space limit";
#endif
    test_support::TempDir dir;
    const int found = InLimitedChild(48 * kMegabyte, dir.path() / "errors.txt", [] {
        return (kit::MemoryCanBeHad(16 * kMegabyte) ? 1 : 0) +
               (kit::MemoryCanBeHad(80 * kMegabyte) ? 2 : 0);
    });
    EXPECT_EQ(found, 1) << "1: 16 MB found within 48 MB left; 2: 80 MB found";
}

// A font file whose load cannot have its memory is refused before the library is asked (it says
// so); with the memory there, the same file reaches the library, which refuses what is no sound
// font; a General MIDI font (where installed) is refused without the process being ended.
TEST(MidiFontMemoryTest, AFontIsLoadedOnlyWhereItsLoadCanHaveItsMemory) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory takes more than any address-space limit";
#endif
    test_support::TempDir dir;
    const std::filesystem::path junk =
        dir.Write("junk.sf2", "RIFF" + std::string(kMegabyte - 4, '\x5a'));
    struct Case {
        const char* name;
        std::string font;
        uint64_t headroom;
        const char* said;
    };
    const std::string installed = kit::FindDefaultSoundFont();
    std::vector<Case> cases = {
        {"1 MB of junk, 32 MB left", junk.string(), 32 * kMegabyte,
         "needs 65 MB of memory to load, which cannot be had"},
        {"1 MB of junk, 256 MB left", junk.string(), 256 * kMegabyte, "could not be loaded"},
    };
    if (!installed.empty())
        cases.push_back({"a General MIDI font, 128 MB left", installed, 128 * kMegabyte,
                         "of memory to load, which cannot be had"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path log = dir.path() / "errors.txt";
        const int started = InLimitedChild(c.headroom, log, [&] {
            kit::UseHeadlessBackend();
            kit::ResetAudio();
            return kit::StartMidiSynth(c.font) ? 1 : 0;
        });
        const std::string said = dir.Read("errors.txt");
        EXPECT_EQ(started, 0) << said;
        EXPECT_NE(said.find("pelta: MIDI music cannot be played: the sound font " + c.font),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // Refused for its memory, the font never reached the library.
        if (std::string(c.said).find("memory") != std::string::npos) {
            EXPECT_EQ(said.find("could not be loaded"), std::string::npos) << said;
        }
    }
}

}  // namespace
