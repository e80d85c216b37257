#include "kit/audio/midi_module.h"

#include <cstdio>

namespace kit {

MidiModule LoadMidiModule(const std::string& file) {
    return LoadModule<PeltaMidiModuleFunctions>(file, PELTA_MIDI_MODULE_ENTRY,
                                                PELTA_MIDI_MODULE_VERSION, "MIDI module");
}

const PeltaMidiModuleFunctions* TheMidiModule() {
    static const PeltaMidiModuleFunctions* const functions = [] {
        const MidiModule module = LoadMidiModule(kMidiModuleFileName);
        if (module.functions == nullptr) {
            std::fprintf(stderr, "pelta: MIDI music cannot be played: %s\n", module.error.c_str());
            std::fflush(stderr);
        }
        return module.functions;
    }();
    return functions;
}

}  // namespace kit
