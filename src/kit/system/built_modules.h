#pragma once

// The modules this build made, by the SHA-256 of their files: the only module code a program of
// the kit loads (kit/system/module_loader.h). Written by the build after the modules are linked
// (cmake/PeltaModuleDigests.cmake) into a library of its own that the kit links, so that a
// program is linked anew whenever a module changes, and no module depends on it.

#include <cstddef>

namespace kit {

// The digests, as 64 lower-case hexadecimal digits each.
extern const char* const kBuiltModuleDigests[];
extern const size_t kBuiltModuleCount;

// Where the install step puts the modules, relative to the folder it puts the player in
// ("../lib/pelta").
extern const char* const kInstalledModuleFolder;

}  // namespace kit
