#include "kit/http/http_module.h"

#include <cstdio>

namespace kit {

HttpModule LoadHttpModule(const std::string& file) {
    return LoadModule<PeltaHttpModuleFunctions>(file, PELTA_HTTP_MODULE_ENTRY,
                                                PELTA_HTTP_MODULE_VERSION, "HTTP module");
}

const PeltaHttpModuleFunctions* TheHttpModule() {
    // Loaded once, by whichever thread asks first (the download worker).
    static const PeltaHttpModuleFunctions* const functions = [] {
        const HttpModule module = LoadHttpModule(kHttpModuleFileName);
        if (module.functions == nullptr) {
            std::fprintf(stderr, "pelta: downloads cannot be made: %s\n", module.error.c_str());
            std::fflush(stderr);
        }
        return module.functions;
    }();
    return functions;
}

}  // namespace kit
