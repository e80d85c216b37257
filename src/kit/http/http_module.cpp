/*
 * Keeps one lazily loaded HTTP module for the process: the ModuleOnce's load function loads
 * kHttpModuleFileName, checking its entry symbol and interface version, and TheHttpModule casts
 * the stored table back.
 */
#include "kit/http/http_module.h"

#include "kit/system/module_once.h"

namespace kit {
namespace {

constinit ModuleOnce the_module(ModuleName::kHttp, [](ModuleFailure* failure) -> const void* {
    return TableOrFailure(LoadHttpModule(kHttpModuleFileName), failure);
});

}  // namespace

HttpModule LoadHttpModule(const std::string& file) {
    return LoadModule<PeltaHttpModuleFunctions>(file, PELTA_HTTP_MODULE_ENTRY,
                                                PELTA_HTTP_MODULE_VERSION);
}

const PeltaHttpModuleFunctions* TheHttpModule() {
    return static_cast<const PeltaHttpModuleFunctions*>(the_module.Table());
}

}  // namespace kit
