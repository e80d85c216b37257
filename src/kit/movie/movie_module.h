#pragma once

// Finding and loading the movie decoder module (kit/movie/movie_module_api.h), once per process
// and only when a movie is first opened: a player that shows no movie never maps the video
// libraries. Where it is looked for: kit/system/module_loader.h.

#include <string>

#include "kit/movie/movie_module_api.h"
#include "kit/system/module_loader.h"

namespace kit {

inline constexpr const char* kMovieModuleFileName = "pelta-movie.so";

using MovieModule = LoadedModule<PeltaMovieModuleFunctions>;

// Loads the module from `file` (a path, or its file name to look for as kit/system/module_loader.h
// says) and checks that it offers this version of the interface. A module loaded stays loaded.
MovieModule LoadMovieModule(const std::string& file);

// The module of this process, loaded once (kit/system/module_once.h: the first call loads it or
// waits for its load, and a failure is reported upward once); null when there is none, and then
// movies do not open.
const PeltaMovieModuleFunctions* TheMovieModule();
// Why TheMovieModule is null (trouble kNone when it is not); loads the module as it does.
const ModuleFailure& TheMovieModuleFailure();

}  // namespace kit
