#include "kit/audio/midi_module.h"

#include <cstdio>
#include <thread>

#include "kit/system/thread_start.h"

namespace kit {
namespace {

const MidiModule& TheLoadedModule() {
    // A caller that comes while another thread loads it waits for that load to end.
    static const MidiModule module = [] {
        MidiModule loaded = LoadMidiModule(kMidiModuleFileName);
        if (loaded.functions == nullptr) {
            std::fprintf(stderr, "pelta: MIDI music cannot be played: %s\n", loaded.error.c_str());
            std::fflush(stderr);
        }
        return loaded;
    }();
    return module;
}

}  // namespace

MidiModule LoadMidiModule(const std::string& file) {
    return LoadModule<PeltaMidiModuleFunctions>(file, PELTA_MIDI_MODULE_ENTRY,
                                                PELTA_MIDI_MODULE_VERSION, "MIDI module");
}

void BeginLoadingMidiModule() {
    std::thread thread;
    // Let go at once: the load ends by itself, and the process may end before it does.
    if (StartThread(thread, [] { TheLoadedModule(); })) thread.detach();
}

const PeltaMidiModuleFunctions* TheMidiModule() {
    return TheLoadedModule().functions;
}

const ModuleFailure& TheMidiModuleFailure() {
    return TheLoadedModule().failure;
}

}  // namespace kit
