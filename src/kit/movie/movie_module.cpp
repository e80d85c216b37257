#include "kit/movie/movie_module.h"

#include <cstdio>

namespace kit {

MovieModule LoadMovieModule(const std::string& file) {
    return LoadModule<PeltaMovieModuleFunctions>(file, PELTA_MOVIE_MODULE_ENTRY,
                                                 PELTA_MOVIE_MODULE_VERSION, "movie module");
}

namespace {

const MovieModule& TheLoadedModule() {
    static const MovieModule module = [] {
        MovieModule loaded = LoadMovieModule(kMovieModuleFileName);
        if (loaded.functions == nullptr) {
            std::fprintf(stderr, "pelta: movies cannot be played: %s\n", loaded.error.c_str());
            std::fflush(stderr);
        }
        return loaded;
    }();
    return module;
}

}  // namespace

const PeltaMovieModuleFunctions* TheMovieModule() {
    return TheLoadedModule().functions;
}

const ModuleFailure& TheMovieModuleFailure() {
    return TheLoadedModule().failure;
}

std::string DescribeUnopenedMovie() {
    if (TheMovieModule() != nullptr)
        return "a movie file that is damaged, or whose video the movie module cannot decode";
    return "movies cannot be played: " +
           ShortModuleTrouble(TheMovieModuleFailure(), "movie module");
}

}  // namespace kit
