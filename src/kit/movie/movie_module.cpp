/*
 * The process's movie module, loaded at most once: the first call of TheMovieModule or
 * TheMovieModuleFailure runs the loader below, and later calls get its table or failure.
 */
#include "kit/movie/movie_module.h"

#include "kit/system/module_once.h"

namespace kit {
namespace {

constinit ModuleOnce the_module(ModuleName::kMovie, [](ModuleFailure* failure) -> const void* {
    // Turns the load's result into the table, or null with the failure recorded.
    return TableOrFailure(LoadMovieModule(kMovieModuleFileName), failure);
});

}  // namespace

MovieModule LoadMovieModule(const std::string& file) {
    return LoadModule<PeltaMovieModuleFunctions>(file, PELTA_MOVIE_MODULE_ENTRY,
                                                 PELTA_MOVIE_MODULE_VERSION);
}

const PeltaMovieModuleFunctions* TheMovieModule() {
    return static_cast<const PeltaMovieModuleFunctions*>(the_module.Table());
}

const ModuleFailure& TheMovieModuleFailure() {
    return the_module.Failure();
}

}  // namespace kit
