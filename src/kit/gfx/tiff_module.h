#pragma once

// Finding and loading the TIFF module (kit/gfx/tiff_module_api.h), once per process and only
// when a TIFF image is first read: a game without TIFF images never maps the TIFF library.
// Where it is looked for: kit/system/module_loader.h.

#include <string>

#include "kit/gfx/tiff_module_api.h"
#include "kit/system/module_loader.h"

namespace kit {

inline constexpr const char* kTiffModuleFileName = "pelta-tiff.so";

using TiffModule = LoadedModule<PeltaTiffModuleFunctions>;

// Loads the module from `file` (a path, or its file name to look for as kit/system/module_loader.h
// says) and checks that it offers this version of the interface. A module loaded stays loaded.
TiffModule LoadTiffModule(const std::string& file);

// The module of this process, loaded once (kit/system/module_once.h: the first call loads it or
// waits for its load, and a failure is reported upward once); null when there is none, and then
// no TIFF image can be read.
const PeltaTiffModuleFunctions* TheTiffModule();
// Why TheTiffModule is null (trouble kNone when it is not); loads the module as it does.
const ModuleFailure& TheTiffModuleFailure();

}  // namespace kit
