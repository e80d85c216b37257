#pragma once

// Finding and loading the MIDI synthesizer module (kit/audio/midi_module_api.h), once per
// process: a game whose settings ask for no MIDI never maps FluidSynth's libraries. Where it is
// looked for: kit/system/module_loader.h.

#include <string>

#include "kit/audio/midi_module_api.h"
#include "kit/system/module_loader.h"

namespace kit {

inline constexpr const char* kMidiModuleFileName = "pelta-midi.so";

using MidiModule = LoadedModule<PeltaMidiModuleFunctions>;

// Loads the module from `file` (a path, or its file name to look for as kit/system/module_loader.h
// says) and checks that it offers this version of the interface. A module loaded stays loaded.
MidiModule LoadMidiModule(const std::string& file);

// Begins loading the module of this process on a thread of its own, so that the first call of
// TheMidiModule waits for no more than what is left of its load (the module's libraries take
// tens of milliseconds to map). Nothing when no thread can be made: the first call loads it.
void BeginLoadingMidiModule();

// The module of this process, loaded once (kit/system/module_once.h: the first call loads it or
// waits for its load, begun or not by BeginLoadingMidiModule, and a failure is reported upward
// once); null when there is none, and then MIDI music is not played.
const PeltaMidiModuleFunctions* TheMidiModule();
// Why TheMidiModule is null (trouble kNone when it is not); loads the module as it does.
const ModuleFailure& TheMidiModuleFailure();

}  // namespace kit
