// The runtime's own modules (the MIDI synthesizer, the movie decoder, HTTP, TIFF): each is loaded
// from a file or by its name, refused when the file is missing, is not a module this build made
// (before any of its code runs) or is another of them, and found by a program of the build tree.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/audio/midi_module.h"
#include "kit/gfx/tiff_module.h"
#include "kit/http/http_module.h"
#include "kit/movie/movie_module.h"
#include "support/temp_dir.h"

namespace {

// What sets one module apart: its file, its loaders and version, and a shared object it must
// refuse (with a part of the reason it gives).
struct MidiModule {
    static constexpr const char* kName = "Midi";
    static constexpr const char* kFileName = kit::kMidiModuleFileName;
    static constexpr const char* kBuilt = PELTA_MIDI_MODULE_FILE;
    static constexpr uint32_t kVersion = PELTA_MIDI_MODULE_VERSION;
    static constexpr const char* kEntry = PELTA_MIDI_MODULE_ENTRY;
    static kit::MidiModule Load(const std::string& file) { return kit::LoadMidiModule(file); }
    static const void* Found() { return kit::TheMidiModule(); }
    static constexpr const char* kForeign = kit::kMovieModuleFileName;
    static constexpr const char* kForeignIs = "another module of the runtime";
};

struct MovieModule {
    static constexpr const char* kName = "Movie";
    static constexpr const char* kFileName = kit::kMovieModuleFileName;
    static constexpr const char* kBuilt = PELTA_MOVIE_MODULE_FILE;
    static constexpr uint32_t kVersion = PELTA_MOVIE_MODULE_VERSION;
    static constexpr const char* kEntry = PELTA_MOVIE_MODULE_ENTRY;
    static kit::MovieModule Load(const std::string& file) { return kit::LoadMovieModule(file); }
    static const void* Found() { return kit::TheMovieModule(); }
    static constexpr const char* kForeign = kit::kMidiModuleFileName;
    static constexpr const char* kForeignIs = "another module of the runtime";
};

struct HttpModule {
    static constexpr const char* kName = "Http";
    static constexpr const char* kFileName = kit::kHttpModuleFileName;
    static constexpr const char* kBuilt = PELTA_HTTP_MODULE_FILE;
    static constexpr uint32_t kVersion = PELTA_HTTP_MODULE_VERSION;
    static constexpr const char* kEntry = PELTA_HTTP_MODULE_ENTRY;
    static kit::HttpModule Load(const std::string& file) { return kit::LoadHttpModule(file); }
    static const void* Found() { return kit::TheHttpModule(); }
    static constexpr const char* kForeign = kit::kMovieModuleFileName;
    static constexpr const char* kForeignIs = "another module of the runtime";
};

struct TiffModule {
    static constexpr const char* kName = "Tiff";
    static constexpr const char* kFileName = kit::kTiffModuleFileName;
    static constexpr const char* kBuilt = PELTA_TIFF_MODULE_FILE;
    static constexpr uint32_t kVersion = PELTA_TIFF_MODULE_VERSION;
    static constexpr const char* kEntry = PELTA_TIFF_MODULE_ENTRY;
    static kit::TiffModule Load(const std::string& file) { return kit::LoadTiffModule(file); }
    static const void* Found() { return kit::TheTiffModule(); }
    static constexpr const char* kForeign = kit::kHttpModuleFileName;
    static constexpr const char* kForeignIs = "another module of the runtime";
};

template <typename Module>
class ModuleLoading : public ::testing::Test {};

struct ModuleNames {
    template <typename Module>
    static std::string GetName(int) {
        return Module::kName;
    }
};

using Modules = ::testing::Types<MidiModule, MovieModule, HttpModule, TiffModule>;
TYPED_TEST_SUITE(ModuleLoading, Modules, ModuleNames);

TYPED_TEST(ModuleLoading, LoadsOnlyItsModuleOfThisVersion) {
    using Module = TypeParam;
    test_support::TempDir dir;
    dir.Write(Module::kFileName, "not a shared object");
    // Shared objects the build did not make, under the module's name: one planted in a folder,
    // and one the system has (found, like the module, through this program's search folders).
    std::filesystem::create_directory(dir.path() / "planted");
    const std::filesystem::path planted = dir.path() / "planted" / Module::kFileName;
    std::filesystem::copy_file(PELTA_PLANTED_MODULE_FILE, planted);
    // A pipe no one writes into, which would hold up a reader that waits for its end.
    std::filesystem::create_directory(dir.path() / "pipe");
    const std::filesystem::path pipe = dir.path() / "pipe" / Module::kFileName;
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const std::filesystem::path marker = dir.path() / "planted-module-ran";
    setenv("PELTA_PLANTED_MODULE_MARKER", marker.c_str(), 1);
    using kit::FileRefusal;
    using kit::ModuleTrouble;
    struct Case {
        const char* what;
        std::string file;
        ModuleTrouble trouble;  // kNone: it loads
        // The file refused, and why: at the path given, or passed over in the search.
        std::string refused;
        FileRefusal refusal;
        // A part of the system's words for why it does not load, which a player is shown.
        std::string reason_part;
    };
    const std::string no_shared_object = (dir.path() / Module::kFileName).string();
    const Case cases[] = {
        {"the module the build made, by its path", Module::kBuilt, ModuleTrouble::kNone, "",
         FileRefusal::kNone, ""},
        {"the module by its name, through this program's run path", Module::kFileName,
         ModuleTrouble::kNone, "", FileRefusal::kNone, ""},
        {"a missing file", (dir.path() / "missing.so").string(), ModuleTrouble::kFileMissing, "",
         FileRefusal::kNone, ""},
        {"a file that is no shared object", no_shared_object, ModuleTrouble::kFileRefused,
         no_shared_object, FileRefusal::kNotBuilt, ""},
        {Module::kForeignIs, Module::kForeign, ModuleTrouble::kAnotherModule, "",
         FileRefusal::kNone, Module::kEntry},
        {"a shared object planted under the module's name", planted.string(),
         ModuleTrouble::kFileRefused, planted.string(), FileRefusal::kNotBuilt, ""},
        {"a pipe under the module's name", pipe.string(), ModuleTrouble::kFileRefused,
         pipe.string(), FileRefusal::kUnreadable, ""},
        {"a system library, found by its name", "libz.so.1", ModuleTrouble::kFileMissing, "",
         FileRefusal::kNotBuilt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto module = Module::Load(c.file);
        const kit::ModuleFailure& failure = module.failure;
        EXPECT_EQ(failure.trouble, c.trouble);
        EXPECT_EQ(failure.file, c.file);
        EXPECT_NE(failure.reason.find(c.reason_part), std::string::npos) << failure.reason;
        if (c.trouble != ModuleTrouble::kNone) {
            EXPECT_EQ(module.functions, nullptr);
            if (c.refusal == FileRefusal::kNone) {
                EXPECT_TRUE(failure.refused.empty());
                continue;
            }
            // The files refused on the way are named, each with why.
            ASSERT_FALSE(failure.refused.empty());
            for (const kit::RefusedFile& refused : failure.refused) {
                EXPECT_EQ(refused.refusal, c.refusal) << refused.path;
                if (!c.refused.empty()) {
                    EXPECT_EQ(refused.path, c.refused);
                }
            }
            continue;
        }
        ASSERT_NE(module.functions, nullptr);
        EXPECT_EQ(module.functions->version, Module::kVersion);
    }
    unsetenv("PELTA_PLANTED_MODULE_MARKER");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the planted module's code ran";
    EXPECT_NE(Module::Found(), nullptr) << "a test program finds the module of its build";
}

// The descriptors of this process open on a memory file named `name` ("pelta-midi.so"): the
// copies the loader made of a module's bytes and had the dynamic linker load.
std::vector<int> MemoryCopiesOf(const std::string& name) {
    std::vector<int> found;
    const std::string wanted = "/memfd:" + name + " (deleted)";
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string() == wanted)
            found.push_back(std::stoi(entry.path().filename().string()));
    }
    return found;
}

// The memory copy a module is loaded from stays as it was checked: it is sealed against every
// write, growth and shrinking, and against new seals being taken off, so nothing that reaches
// its descriptor can change the code the program runs.
TYPED_TEST(ModuleLoading, ItsMemoryCopyIsSealedAgainstChanges) {
    using Module = TypeParam;
    ASSERT_NE(Module::Load(Module::kBuilt).functions, nullptr);
    const std::vector<int> copies = MemoryCopiesOf(Module::kFileName);
    ASSERT_EQ(copies.size(), 1u) << "one copy per module, kept open while it is loaded";
    const int copy = copies[0];
    const int seals = fcntl(copy, F_GET_SEALS);
    for (const auto& [seal, what] : {std::pair{F_SEAL_WRITE, "writes"},
                                     {F_SEAL_GROW, "growth"},
                                     {F_SEAL_SHRINK, "shrinking"},
                                     {F_SEAL_SEAL, "new seals"}}) {
        EXPECT_NE(seals & seal, 0) << "not sealed against " << what;
    }
    std::ifstream built(Module::kBuilt, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(built)),
                            std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 64u);
    // A write through a descriptor of its own, as anything holding the copy's number could try.
    const int writer = open(("/proc/self/fd/" + std::to_string(copy)).c_str(), O_RDWR);
    if (writer >= 0) {
        EXPECT_EQ(pwrite(writer,
                         "\x7f"
                         "BAD",
                         4, 0),
                  -1);
        close(writer);
    }
    EXPECT_EQ(ftruncate(copy, 16), -1);
    std::string kept(bytes.size(), '\0');
    ASSERT_EQ(pread(copy, kept.data(), kept.size(), 0), static_cast<ssize_t>(kept.size()));
    EXPECT_TRUE(kept == bytes) << "the copy holds other bytes than the module's";
}

}  // namespace
