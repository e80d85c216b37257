#include "kit/movie/movie_module.h"

#include <cstdio>

namespace kit {

MovieModule LoadMovieModule(const std::string& file) {
    return LoadModule<PeltaMovieModuleFunctions>(file, PELTA_MOVIE_MODULE_ENTRY,
                                                 PELTA_MOVIE_MODULE_VERSION, "movie module");
}

const PeltaMovieModuleFunctions* TheMovieModule() {
    static const PeltaMovieModuleFunctions* const functions = [] {
        const MovieModule module = LoadMovieModule(kMovieModuleFileName);
        if (module.functions == nullptr) {
            std::fprintf(stderr, "pelta: movies cannot be played: %s\n", module.error.c_str());
            std::fflush(stderr);
        }
        return module.functions;
    }();
    return functions;
}

std::string DescribeUnopenedMovie() {
    if (TheMovieModule() != nullptr)
        return "a movie file that is damaged, or whose video the movie module cannot decode";
    std::string text = "movies cannot be played: the movie module (";
    text += kMovieModuleFileName;
    text += ") is missing or refused";
    return text;
}

}  // namespace kit
