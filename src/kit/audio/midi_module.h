#pragma once

// Finding and loading the MIDI synthesizer module (kit/audio/midi_module_api.h), once per
// process and only when the synthesizer is first started: a game that plays no MIDI never maps
// FluidSynth's libraries. Where it is looked for: kit/system/module_loader.h.

#include <string>

#include "kit/audio/midi_module_api.h"
#include "kit/system/module_loader.h"

namespace kit {

inline constexpr const char* kMidiModuleFileName = "pelta-midi.so";

using MidiModule = LoadedModule<PeltaMidiModuleFunctions>;

// Loads the module from `file` (a path, or its file name to look for as kit/system/module_loader.h
// says) and checks that it offers this version of the interface. A module loaded stays loaded.
MidiModule LoadMidiModule(const std::string& file);

// The module of this process, loaded at the first call by whichever thread asks (the one that
// reads the sound font); the reason it could not be is written to the error output once. Null
// when there is none, and then MIDI music is not played.
const PeltaMidiModuleFunctions* TheMidiModule();

}  // namespace kit
