/*
 * Keeps one lazily loaded TIFF module for the process: the ModuleOnce's load function tries
 * kTiffModuleFileName, and the accessors hand out either its function table or the failure that
 * left the table null.
 */
#include "kit/gfx/tiff_module.h"

#include "kit/system/module_once.h"

namespace kit {
namespace {

constinit ModuleOnce the_module(ModuleName::kTiff, [](ModuleFailure* failure) -> const void* {
    return TableOrFailure(LoadTiffModule(kTiffModuleFileName), failure);
});

}  // namespace

TiffModule LoadTiffModule(const std::string& file) {
    return LoadModule<PeltaTiffModuleFunctions>(file, PELTA_TIFF_MODULE_ENTRY,
                                                PELTA_TIFF_MODULE_VERSION);
}

const PeltaTiffModuleFunctions* TheTiffModule() {
    return static_cast<const PeltaTiffModuleFunctions*>(the_module.Table());
}

const ModuleFailure& TheTiffModuleFailure() {
    return the_module.Failure();
}

}  // namespace kit
