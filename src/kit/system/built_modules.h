#pragma once

// The modules this build made, by the SHA-256 of their files: the only module code a program of
// the kit loads (kit/system/module_loader.h). Written by the build after the modules are linked
// (cmake/PeltaModuleDigests.cmake) into a library of its own that the kit links, so that a
// program is linked anew whenever a module changes, and no module depends on it.

#include <cstddef>

#include "kit/system/module_failure.h"

namespace kit {

// The digests, as 64 lower-case hexadecimal digits each.
extern const char* const kBuiltModuleDigests[];
extern const size_t kBuiltModuleCount;

// Where the install step puts the modules, relative to the folder it puts the player in
// ("../lib/pelta").
extern const char* const kInstalledModuleFolder;

// The libraries the modules are linked with and the Debian packages that hold them, as
// scripts/runtime-packages.txt names them: what the player names when a module cannot be loaded
// for want of one.
extern const LibraryPackage kModuleLibraryPackages[];
extern const size_t kModuleLibraryPackageCount;

}  // namespace kit
