#pragma once

// Finding and loading the movie decoder module (kit/movie/movie_module_api.h), once per process
// and only when a movie is first opened: a player that shows no movie never maps the video
// libraries.
//
// The module is looked for next to the running program first (the player's own folder, as the
// build leaves it), then by its bare name through the dynamic linker's search: the folders the
// program was linked to look in (the build tree's tests and tools) and the system's.

#include <string>

#include "kit/movie/movie_module_api.h"

namespace kit {

inline constexpr const char* kMovieModuleFileName = "pelta-movie.so";

struct MovieModule {
    // Null when the module could not be loaded; `error` then says why.
    const PeltaMovieModuleFunctions* functions = nullptr;
    std::string error;
};

// Loads the module from `file` (a path, or a bare name for the dynamic linker to search) and
// checks that it offers this version of the interface. A module loaded stays loaded.
MovieModule LoadMovieModule(const std::string& file);

// The module of this process, loaded at the first call (the reason it could not be, written to
// the error output once); null when there is none, and then movies do not open.
const PeltaMovieModuleFunctions* TheMovieModule();

}  // namespace kit
