#include "kit/movie/movie_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace kit {
namespace {

// The folder of the running program, with its closing "/"; empty when it cannot be told.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0) return {};
    const std::string program(path, size_t(size));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

bool IsFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string LastLoadError() {
    const char* error = ::dlerror();
    return error != nullptr ? error : "unknown error";
}

MovieModule FindMovieModule() {
    const std::string folder = ProgramFolder();
    if (!folder.empty() && IsFile(folder + kMovieModuleFileName))
        return LoadMovieModule(folder + kMovieModuleFileName);
    return LoadMovieModule(kMovieModuleFileName);
}

}  // namespace

MovieModule LoadMovieModule(const std::string& file) {
    MovieModule module;
    // Loaded for good: decoders and the video libraries' own threads may outlive any owner.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        module.error = LastLoadError();
        return module;
    }
    auto entry = reinterpret_cast<PeltaMovieModuleEntry>(::dlsym(handle, PELTA_MOVIE_MODULE_ENTRY));
    if (entry == nullptr) {
        module.error = file + " is no movie module: " + LastLoadError();
        return module;
    }
    module.functions = entry(PELTA_MOVIE_MODULE_VERSION);
    if (module.functions == nullptr) module.error = file + " is a movie module of another version";
    return module;
}

const PeltaMovieModuleFunctions* TheMovieModule() {
    static const PeltaMovieModuleFunctions* const functions = [] {
        const MovieModule module = FindMovieModule();
        if (module.functions == nullptr) {
            std::fprintf(stderr, "pelta: movies cannot be played: %s\n", module.error.c_str());
            std::fflush(stderr);
        }
        return module.functions;
    }();
    return functions;
}

}  // namespace kit
