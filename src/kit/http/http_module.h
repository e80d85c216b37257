#pragma once

// Finding and loading the HTTP module (kit/http/http_module_api.h), once per process and only
// when a transfer is first performed or an address first checked: a game that downloads nothing
// never maps the HTTP library. Where it is looked for: kit/system/module_loader.h.

#include <string>

#include "kit/http/http_module_api.h"
#include "kit/system/module_loader.h"

namespace kit {

inline constexpr const char* kHttpModuleFileName = "pelta-http.so";

using HttpModule = LoadedModule<PeltaHttpModuleFunctions>;

// Loads the module from `file` (a path, or its file name to look for as kit/system/module_loader.h
// says) and checks that it offers this version of the interface. A module loaded stays loaded.
HttpModule LoadHttpModule(const std::string& file);

// The module of this process, loaded once (kit/system/module_once.h: the first call loads it or
// waits for its load, and a failure is reported upward once); null when there is none, and then
// every transfer fails.
const PeltaHttpModuleFunctions* TheHttpModule();

}  // namespace kit
