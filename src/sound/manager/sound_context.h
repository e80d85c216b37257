#pragma once

// What the sound manager reads of the rest of the game: the sound lists of the system
// database, the per-kind counts of SystemControl, the player's sound switch and the globals.

#include <cstdint>
#include <string>

#include "kit/audio/sound_bytes.h"

// The by-name slots begin here (SystemControl's count of the kind's list less 10).
int32_t& SoundListCount(int kind);
// SystemControl's by-name counter of the kind (0..9).
int32_t& SoundAppendCounter(int kind);
// Item 0 (file name) and the integer items 1..3 of entry `number` of the kind's list.
std::string SoundItemName(int kind, int32_t number);
int32_t SoundItem(int kind, int32_t number, int item);
// "Game.ini"'s SEandBGM lets the kind play (BGM and BGS: 2 or 3; SE: 1 or 3).
bool SoundKindOn(int kind);
// ".mid" or ".MID" at or after position length - 5.
bool HasMidiSuffix(const std::string& path);
bool ContainsMidi(const std::string& name);
// A whole file through the kit's file layer (data folder or archive), in the one block the kit's
// handle goes on to share; null when it cannot be opened, or when a stop of the player ended the
// read (kit::OpenGivenUp).
kit::SoundBytes ReadSoundFile(const std::string& path);
int32_t TicksPerFrame();
int32_t DataVersion();
bool MidiEnabled();
const std::string& DataFolderName();
const std::string& DataFolderPath();
