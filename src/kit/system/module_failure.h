#pragma once

// Why one of the runtime's modules (kit/system/module_loader.h) could not be loaded, told apart
// so that the player can say what to do about it: a module file that is not where the player
// looks (put the modules beside it), a library the module is linked with that the system lacks
// (install the package that holds it), memory that ran out, or anything else (the system's own
// words). The kit only reports what failed and where; the player words it in its own language.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum class ModuleTrouble {
    kNone,
    // No file holding a module of this build in any place looked in, or nothing at the path given.
    kFileMissing,
    // The file at the path given is refused before any of its code runs (`refusal` says why).
    kFileRefused,
    // The module is there and is this build's, but a library it needs cannot be loaded.
    kLibraryMissing,
    // The module is this build's, and the dynamic linker or the system would not load it.
    kNotLoaded,
    // The file is another of the runtime's modules: it lacks this one's entry.
    kAnotherModule,
    // The module offers no table of the version this player asks for.
    kOtherVersion,
    // Memory or address space ran out while it was loaded.
    kOutOfMemory,
};

// Why a file found under a module's name is not loaded.
enum class FileRefusal {
    kNone,
    // Its bytes are not those of a module this build made (their SHA-256 is not the build's).
    kNotBuilt,
    // It is no regular file, is larger than any module, or could not be read.
    kUnreadable,
    // It could not be opened (`reason`: the system's words).
    kUnopenable,
};

// A file refused on the way: where, why, and the system's words for kUnopenable.
struct RefusedFile {
    std::string path;
    FileRefusal refusal = FileRefusal::kNone;
    std::string reason;
};

struct ModuleFailure {
    ModuleTrouble trouble = ModuleTrouble::kNone;
    // The module as asked for: its file name ("pelta-midi.so") or a path.
    std::string file;
    // Where the trouble was met: the module file that was refused or would not load.
    std::string path;
    // kFileMissing: the folders looked in, in order ("/opt/game, /opt/lib/pelta"); empty when a
    // path was given.
    std::string looked_in;
    // kFileMissing: where the install keeps the modules, from the folder bin/ ("lib/pelta").
    std::string installed_folder;
    // kFileMissing: the files under the module's name passed over on the way; kFileRefused: the
    // one refused.
    std::vector<RefusedFile> refused;
    // kLibraryMissing: the library's file name ("libfluidsynth.so.3") and the Debian package that
    // holds it ("libfluidsynth3"; empty when the player does not know it).
    std::string library;
    std::string package;
    // The dynamic linker's or the system's own words, where it gave any.
    std::string reason;
    // kOutOfMemory: the dynamic linker ran out of memory in this process, and may hold its lock
    // for good (LinkerRanOutOfMemory in kit/system/module_loader.h): no library can be loaded or
    // looked up any more.
    bool linker_out_of_memory = false;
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

// Whether the dynamic linker's `reason` says memory or address space ran out. Asks for no memory.
bool SaysMemoryRanOut(std::string_view reason);

// What the dynamic linker's `reason` for not loading the module at `path` (the build's own bytes,
// asked for as `file`) comes to: a library it names that cannot be found or read is missing (with
// its package from `table`); memory or address space that ran out is not blamed on a library;
// the module itself at fault is kNotLoaded.
ModuleFailure FailureOfLinking(const std::string& file, const std::string& path,
                               const std::string& reason, std::span<const LibraryPackage> table);
ModuleFailure FailureOfLinking(const std::string& file, const std::string& path,
                               const std::string& reason);

}  // namespace kit
