#pragma once

// Why one of the runtime's modules (kit/system/module_loader.h) could not be loaded, told apart
// so that the player can say what to do about it: a module file that is not where the player
// looks (put the modules beside it), a library the module is linked with that the system lacks
// (install the package that holds it), or anything else (the system's own words).

#include <span>
#include <string>
#include <string_view>

namespace kit {

enum class ModuleTrouble {
    kNone,
    // No file holding a module of this build in any place looked in (or at the path given).
    kFileMissing,
    // The module is there and is this build's, but a library it needs cannot be loaded.
    kLibraryMissing,
    // Another module or version, a damaged library, memory, or the system refusing the load.
    kOther,
};

struct ModuleFailure {
    ModuleTrouble trouble = ModuleTrouble::kNone;
    // The module as asked for: its file name ("pelta-midi.so") or a path.
    std::string file;
    // kFileMissing: the folders looked in, in order ("/opt/game/, /opt/lib/pelta/"); empty when a
    // path was given.
    std::string looked_in;
    // kFileMissing: where the install keeps the modules, from the folder bin/ ("lib/pelta").
    std::string installed_folder;
    // kLibraryMissing: the library's file name ("libfluidsynth.so.3") and the Debian package that
    // holds it ("libfluidsynth3"; empty when the player does not know it).
    std::string library;
    std::string package;
    // The dynamic linker's or the system's own words.
    std::string reason;
    // The whole account in one English line, for the error output.
    std::string message;
};

// One library a module is linked with and the Debian package that holds it.
struct LibraryPackage {
    std::string_view library;
    std::string_view package;
};

// The Debian package that holds `library` (a file name: "libfluidsynth.so.3", or the file it
// resolves to, "libfluidsynth.so.3.1.4") in `table`; empty when none does.
std::string_view PackageOfLibrary(std::string_view library, std::span<const LibraryPackage> table);
// The same in the table the build wrote from scripts/runtime-packages.txt.
std::string_view PackageOfLibrary(std::string_view library);

// What the dynamic linker's `reason` for not loading the module at `path` (the build's own bytes,
// asked for as `file`) comes to: a library it names that cannot be found or read is missing (with
// its package from `table`); the module itself at fault, or memory that ran out, is another
// trouble. The message names the library and its package where known.
ModuleFailure FailureOfLinking(const std::string& file, const std::string& path,
                               const std::string& reason, std::span<const LibraryPackage> table);
ModuleFailure FailureOfLinking(const std::string& file, const std::string& path,
                               const std::string& reason);

// Why a module is not there, short, for a line that already says what cannot be done ("movies
// cannot be played: ..."): the library it needs and its package, or the module `kind` ("movie
// module") missing or refused.
std::string ShortModuleTrouble(const ModuleFailure& failure, std::string_view kind);

}  // namespace kit
