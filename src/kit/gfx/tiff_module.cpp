#include "kit/gfx/tiff_module.h"

#include <cstdio>

namespace kit {

TiffModule LoadTiffModule(const std::string& file) {
    return LoadModule<PeltaTiffModuleFunctions>(file, PELTA_TIFF_MODULE_ENTRY,
                                                PELTA_TIFF_MODULE_VERSION, "TIFF module");
}

const PeltaTiffModuleFunctions* TheTiffModule() {
    // Loaded once, by whichever thread reads the first TIFF image.
    static const PeltaTiffModuleFunctions* const functions = [] {
        const TiffModule module = LoadTiffModule(kTiffModuleFileName);
        if (module.functions == nullptr) {
            std::fprintf(stderr, "pelta: TIFF images cannot be read: %s\n", module.error.c_str());
            std::fflush(stderr);
        }
        return module.functions;
    }();
    return functions;
}

}  // namespace kit
