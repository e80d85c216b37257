#pragma once

// Loading the runtime's own shared modules (pelta-*.so): code that links libraries a game may
// never need (the video libraries, HTTP, the MIDI synthesizer, TIFF), loaded at its first use so
// that a start of the player maps none of them.
//
// A module offers one symbol, a function that hands out its table of plain C functions for the
// version asked for (null for a version it does not know).
//
// Only the modules this build made are loaded: the build writes the SHA-256 of each module file
// into every program that links the kit (kit/system/built_modules.h), and a file is loaded only
// when the bytes read from it have one of those digests. Those very bytes are what is loaded:
// they are copied into a sealed memory file and the dynamic linker opens that, so a file changed
// after it was read cannot slip in. A file with another digest (one planted beside a player
// copied into a game's folder) is refused before any of its code runs, and is passed over as
// if it were missing.
//
// A module named without a folder is looked for next to the running program (the build tree's
// player), in the installed modules' folder relative to it (kInstalledModuleFolder), then in
// the folders the dynamic linker searches for the program: its run path (the build tree's tests,
// benchmarks and fuzz targets), LD_LIBRARY_PATH and the system's. The first module of the build
// found is the one: when a library it is linked with cannot be loaded, the search ends there and
// the failure names that library and the package that holds it (kit/system/module_failure.h). A
// module loaded stays loaded: its libraries may keep threads of their own.

#include <atomic>
#include <cstdint>
#include <string>

#include "kit/system/module_failure.h"

namespace kit {

// A module's table of functions; null when it could not be loaded, and `failure` then says why.
template <typename Functions>
struct LoadedModule {
    const Functions* functions = nullptr;
    ModuleFailure failure;
};

// Loads `file` (a path, or a module's file name to look for as above) when the build made it,
// and looks up `entry_symbol`; null, with `*failure` saying why, when either fails.
void* OpenModuleEntry(const std::string& file, const char* entry_symbol, ModuleFailure* failure);

// Set for the rest of the process once the dynamic linker would not load a module for want of
// memory. The C library may then hold its loader's lock for good: a load that fails takes the
// half-loaded module back, and when memory runs out again in that step it leaves without letting
// the lock go. Any later load or symbol look-up, on any other thread, would wait forever.
std::atomic<bool>& LinkerRanOutOfMemory();

// Loads the module `file` and asks its entry for the table of `version`.
template <typename Functions>
LoadedModule<Functions> LoadModule(const std::string& file, const char* entry_symbol,
                                   uint32_t version) {
    LoadedModule<Functions> module;
    void* entry = OpenModuleEntry(file, entry_symbol, &module.failure);
    if (entry != nullptr) {
        using Entry = const Functions* (*)(uint32_t);
        module.functions = reinterpret_cast<Entry>(entry)(version);
        if (module.functions == nullptr) {
            module.failure.trouble = ModuleTrouble::kOtherVersion;
            module.failure.path = file;
        }
    }
    return module;
}

}  // namespace kit
