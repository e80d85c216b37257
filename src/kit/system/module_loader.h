#pragma once

// Loading the runtime's own shared modules (pelta-*.so next to the player): code that links
// libraries a game may never need (the video libraries, HTTP, the MIDI synthesizer), loaded at
// its first use so that a start of the player maps none of them.
//
// A module offers one symbol, a function that hands out its table of plain C functions for the
// version asked for (null for a version it does not know). It is looked for next to the running
// program first (the player's own folder, as the build leaves it), then by its bare name through
// the dynamic linker's search: the folders the program was linked to look in (the build tree's
// tests and tools) and the system's. A module loaded stays loaded: its libraries may keep
// threads of their own.

#include <cstdint>
#include <string>

namespace kit {

// A module's table of functions; null when it could not be loaded, and `error` then says why.
template <typename Functions>
struct LoadedModule {
    const Functions* functions = nullptr;
    std::string error;
};

// Where to load the module file `file_name` from: its path next to the running program when it
// is there, else the bare name.
std::string ModuleLocation(const std::string& file_name);

// Loads `file` (a path or a bare name) and looks up `entry_symbol`; null, with `*error` saying
// why, when either fails (`kind` names the module in the message: "movie module").
void* OpenModuleEntry(const std::string& file, const char* entry_symbol, const char* kind,
                      std::string* error);

// Loads the module `file` and asks its entry for the table of `version`.
template <typename Functions>
LoadedModule<Functions> LoadModule(const std::string& file, const char* entry_symbol,
                                   uint32_t version, const char* kind) {
    LoadedModule<Functions> module;
    void* entry = OpenModuleEntry(file, entry_symbol, kind, &module.error);
    if (entry == nullptr) return module;
    using Entry = const Functions* (*)(uint32_t);
    module.functions = reinterpret_cast<Entry>(entry)(version);
    if (module.functions == nullptr) module.error = file + " is a " + kind + " of another version";
    return module;
}

}  // namespace kit
