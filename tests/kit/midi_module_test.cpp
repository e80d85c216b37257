// The MIDI synthesizer module: loaded from a file or by its name, refused when the file is missing
// or is no MIDI module, found by a program of the build tree.

#include "kit/audio/midi_module.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/movie/movie_module.h"
#include "support/temp_dir.h"

namespace {

TEST(MidiModule, LoadsOnlyAMidiModuleOfThisVersion) {
    test_support::TempDir dir;
    dir.Write("pelta-midi.so", "not a shared object");
    const std::string built = PELTA_MIDI_MODULE_FILE;
    struct Case {
        const char* what;
        std::string file;
        bool loads;
        const char* error_has;  // a part of the reason given when it does not load
    };
    const Case cases[] = {
        {"the module the build made, by its path", built, true, ""},
        {"the module by its name, through this program's run path", kit::kMidiModuleFileName, true,
         ""},
        {"a missing file", (dir.path() / "missing.so").string(), false, "missing.so"},
        {"a file that is no shared object", (dir.path() / "pelta-midi.so").string(), false,
         "pelta-midi.so"},
        {"another module of the runtime", kit::kMovieModuleFileName, false, "is no MIDI module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::MidiModule module = kit::LoadMidiModule(c.file);
        if (!c.loads) {
            EXPECT_EQ(module.functions, nullptr);
            EXPECT_NE(module.error.find(c.error_has), std::string::npos) << module.error;
            continue;
        }
        ASSERT_NE(module.functions, nullptr) << module.error;
        EXPECT_EQ(module.functions->version, PELTA_MIDI_MODULE_VERSION);
        EXPECT_TRUE(module.error.empty());
    }
    EXPECT_NE(kit::TheMidiModule(), nullptr) << "a test program finds the module of its build";
}

}  // namespace
