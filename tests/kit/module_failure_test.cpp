// Why a module could not be loaded, told apart from the dynamic linker's reason: a library it needs
// that is missing or damaged is named with the Debian package that holds it (from the table the
// build writes out of scripts/runtime-packages.txt), while the module's own faults and memory that
// ran out are not blamed on a library.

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
         "/proc/self/fd/7: undefined symbol: fluid_synth_new", kit::ModuleTrouble::kOther, "", ""},
        {"address space that ran out",
         "/lib/x86_64-linux-gnu/libfluidsynth.so.3: failed to map segment from shared object",
         kit::ModuleTrouble::kOther, "", ""},
        {"memory that ran out",
         "libfluidsynth.so.3: cannot open shared object file: Cannot "
         "allocate memory",
         kit::ModuleTrouble::kOther, "", ""},
        {"no memory file", "cannot make a memory file: Function not implemented",
         kit::ModuleTrouble::kOther, "", ""},
        {"no words at all", "", kit::ModuleTrouble::kOther, "", ""},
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
        // The line names the module where it is, the linker's words, and the library's package
        // where known; it never sends the player to move the module.
        EXPECT_EQ(failure.message.find(path + ": "), 0u) << failure.message;
        EXPECT_NE(failure.message.find(c.reason), std::string::npos) << failure.message;
        EXPECT_EQ(failure.message.find("Put the player's modules"), std::string::npos);
        if (c.trouble == kit::ModuleTrouble::kLibraryMissing) {
            EXPECT_NE(failure.message.find("the library " + std::string(c.library) +
                                           " it needs cannot be loaded"),
                      std::string::npos)
                << failure.message;
        }
        const std::string install = "install the Debian package " + std::string(c.package) +
                                    " (sudo apt-get install " + c.package + ")";
        EXPECT_EQ(failure.message.find(install) != std::string::npos, *c.package != 0)
            << failure.message;
    }
}

TEST(ModuleFailureOfLinking, TheShortAccountNamesTheLibraryOrTheModule) {
    kit::ModuleFailure library;
    library.trouble = kit::ModuleTrouble::kLibraryMissing;
    library.file = "pelta-movie.so";
    library.library = "libavcodec.so.59";
    library.package = "libavcodec59";
    kit::ModuleFailure unknown = library;
    unknown.package.clear();
    kit::ModuleFailure missing;
    missing.trouble = kit::ModuleTrouble::kFileMissing;
    missing.file = "/somewhere/pelta-movie.so";
    kit::ModuleFailure other;
    other.trouble = kit::ModuleTrouble::kOther;
    other.file = "pelta-movie.so";
    other.reason = "a movie module of another version";
    struct Case {
        const kit::ModuleFailure& failure;
        const char* said;
    };
    const Case cases[] = {
        {library,
         "the library libavcodec.so.59 that the movie module needs cannot be loaded "
         "(install the Debian package libavcodec59)"},
        {unknown, "the library libavcodec.so.59 that the movie module needs cannot be loaded"},
        {missing, "the movie module (pelta-movie.so) is missing or refused"},
        {other,
         "the movie module (pelta-movie.so) cannot be loaded: a movie module of another "
         "version"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::ShortModuleTrouble(c.failure, "movie module"), c.said);
}

}  // namespace
