#pragma once

// The start-up's message box for a MIDI player that could not be loaded: what is missing and what
// to do about it (either answer goes on; the game starts without MIDI).

#include <string>

#include "sound/midi/midi_player.h"

// The box's caption and its text for `missing`, in the message language: no sound font (the
// text the box always had), the synthesizer's module not found (where it was looked for, and
// where the modules belong), a library the module needs that cannot be loaded (and the package
// that holds it, where known), or another reason the module did not load (in the system's
// words).
std::string MidiMissingCaption();
std::string MidiMissingText(const MidiPlayerMissing& missing);

// Shows that box.
void ShowMidiMissingBox(const MidiPlayerMissing& missing);
