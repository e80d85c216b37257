#include "kit/gfx/tiff_module.h"

#include <cstdio>

namespace kit {

TiffModule LoadTiffModule(const std::string& file) {
    return LoadModule<PeltaTiffModuleFunctions>(file, PELTA_TIFF_MODULE_ENTRY,
                                                PELTA_TIFF_MODULE_VERSION, "TIFF module");
}

namespace {

const TiffModule& TheLoadedModule() {
    // Loaded once, by whichever thread reads the first TIFF image.
    static const TiffModule module = [] {
        TiffModule loaded = LoadTiffModule(kTiffModuleFileName);
        if (loaded.functions == nullptr) {
            std::fprintf(stderr, "pelta: TIFF images cannot be read: %s\n", loaded.error.c_str());
            std::fflush(stderr);
        }
        return loaded;
    }();
    return module;
}

}  // namespace

const PeltaTiffModuleFunctions* TheTiffModule() {
    return TheLoadedModule().functions;
}

const ModuleFailure& TheTiffModuleFailure() {
    return TheLoadedModule().failure;
}

}  // namespace kit
