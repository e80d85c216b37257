// Why a module could not be loaded, told apart from the dynamic linker's reason: a library it needs
// that is missing or damaged is named with the Debian package that holds it (from the table the
// build writes out of scripts/runtime-packages.txt), while the module's own faults and memory that
// ran out are not blamed on a library. The player's words for them: tests/core.

#include "kit/system/module_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ModuleLibraryPackages, TheBuildsTableNamesThePackageOfEachModulesLibrary) {
    struct Case {
        const char* library;
        const char* package;  // empty: none known
    };
    const Case cases[] = {
        {"libfluidsynth.so.3", "libfluidsynth3"},
        {"libavcodec.so.59", "libavcodec59"},
        {"libavformat.so.59", "libavformat59"},
        {"libavutil.so.57", "libavutil57"},
        {"libswresample.so.4", "libswresample4"},
        {"libswscale.so.6", "libswscale6"},
        {"libcurl.so.4", "libcurl4"},
        {"libtiff.so.6", "libtiff6"},
        // The file a library's name links to, with more of its version.
        {"libfluidsynth.so.3.1.4", "libfluidsynth3"},
        // Another version of a library is not the one the package holds.
        {"libfluidsynth.so.2", ""},
        {"libfluidsynth.so.30", ""},
        {"libfluidsynth.so", ""},
        // A library the player itself needs (it would not have started without it), and one a
        // module's library needs in turn: the list names neither.
        {"libSDL2-2.0.so.0", ""},
        {"libinstpatch-1.0.so.2", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        EXPECT_EQ(kit::PackageOfLibrary(c.library), c.package);
    }
}

TEST(ModuleLibraryPackages, ATableIsSearchedWholeAndFirstMatchWins) {
    const std::vector<kit::LibraryPackage> table = {
        {"liba.so.1", "liba1"},
        {"libb.so.2", "libb2"},
        {"libb.so.2", "libb2-other"},
    };
    EXPECT_EQ(kit::PackageOfLibrary("liba.so.1", table), "liba1");
    EXPECT_EQ(kit::PackageOfLibrary("libb.so.2", table), "libb2");
    EXPECT_EQ(kit::PackageOfLibrary("libb.so.2.0.1", table), "libb2");
    EXPECT_EQ(kit::PackageOfLibrary("libb.so.21", table), "");
    EXPECT_EQ(kit::PackageOfLibrary("liba.so.1", {}), "");
}

TEST(ModuleFailureOfLinking, TellsAMissingLibraryFromTheModulesOwnFaults) {
    const std::vector<kit::LibraryPackage> table = {{"libfluidsynth.so.3", "libfluidsynth3"}};
    const std::string path = "/opt/pelta/bin/pelta-midi.so";
    struct Case {
        const char* what;
        const char* reason;  // as dlerror words it
        kit::ModuleTrouble trouble;
        const char* library;
        const char* package;
    };
    const Case cases[] = {
        {"a library not installed",
         "libfluidsynth.so.3: cannot open shared object file: No such file or directory",
         kit::ModuleTrouble::kLibraryMissing, "libfluidsynth.so.3", "libfluidsynth3"},
        {"a library that is an empty file",
         "/lib/x86_64-linux-gnu/libfluidsynth.so.3: file too short",
         kit::ModuleTrouble::kLibraryMissing, "libfluidsynth.so.3", "libfluidsynth3"},
        {"a library of an older version",
         "/usr/lib/x86_64-linux-gnu/libfluidsynth.so.3: version `LIBFLUIDSYNTH_3.2' not found "
         "(required by /proc/self/fd/7)",
         kit::ModuleTrouble::kLibraryMissing, "libfluidsynth.so.3", "libfluidsynth3"},
        {"a library the list does not name",
         "libinstpatch-1.0.so.2: cannot open shared object file: No such file or directory",
         kit::ModuleTrouble::kLibraryMissing, "libinstpatch-1.0.so.2", ""},
        {"a symbol the module needs that its libraries lack",
         "/proc/self/fd/7: undefined symbol: fluid_synth_new", kit::ModuleTrouble::kNotLoaded, "",
         ""},
        {"address space that ran out",
         "/lib/x86_64-linux-gnu/libfluidsynth.so.3: failed to map segment from shared object",
         kit::ModuleTrouble::kOutOfMemory, "", ""},
        {"memory that ran out",
         "libfluidsynth.so.3: cannot open shared object file: Cannot "
         "allocate memory",
         kit::ModuleTrouble::kOutOfMemory, "", ""},
        {"memory that ran out in the memory file", "memfd_create: Cannot allocate memory",
         kit::ModuleTrouble::kOutOfMemory, "", ""},
        {"memory that ran out with the linker's message", "out of memory",
         kit::ModuleTrouble::kOutOfMemory, "", ""},
        {"no memory file", "memfd_create: Function not implemented", kit::ModuleTrouble::kNotLoaded,
         "", ""},
        {"no words at all", "", kit::ModuleTrouble::kNotLoaded, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::ModuleFailure failure =
            kit::FailureOfLinking("pelta-midi.so", path, c.reason, table);
        EXPECT_EQ(failure.trouble, c.trouble);
        EXPECT_EQ(failure.library, c.library);
        EXPECT_EQ(failure.package, c.package);
        EXPECT_EQ(failure.file, "pelta-midi.so");
        EXPECT_EQ(failure.reason, c.reason);
        EXPECT_EQ(failure.path, path);
    }
}

}  // namespace
