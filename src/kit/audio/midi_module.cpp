/*
 * Keeps one loader of the MIDI module for the whole process. Its load goes through LoadMidiModule
 * with kMidiModuleFileName, and the other functions start that load, hand out its function table,
 * or say why it failed.
 */
#include "kit/audio/midi_module.h"

#include "kit/system/module_once.h"

namespace kit {
namespace {

// constinit makes this object constant-initialized, so it already exists before any static
// initializer calls these functions.
constinit ModuleOnce the_module(ModuleName::kMidi, [](ModuleFailure* failure) -> const void* {
    return TableOrFailure(LoadMidiModule(kMidiModuleFileName), failure);
});

}  // namespace

MidiModule LoadMidiModule(const std::string& file) {
    return LoadModule<PeltaMidiModuleFunctions>(file, PELTA_MIDI_MODULE_ENTRY,
                                                PELTA_MIDI_MODULE_VERSION);
}

void BeginLoadingMidiModule() {
    the_module.BeginLoading();
}

const PeltaMidiModuleFunctions* TheMidiModule() {
    // The loader keeps the table untyped. This cast restores the type that the lambda's
    // LoadMidiModule call produced.
    return static_cast<const PeltaMidiModuleFunctions*>(the_module.Table());
}

const ModuleFailure& TheMidiModuleFailure() {
    return the_module.Failure();
}

}  // namespace kit
