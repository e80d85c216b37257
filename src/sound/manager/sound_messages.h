#pragma once

// The sound manager's error messages: the dictionary's text with its "%d" and "%s" filled in
// order (never used as a printf format), shown on the error screen with the processing
// location.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kit/audio/unplayable_sound.h"

using MessageArg = std::variant<int, std::string>;

std::string FormatSoundMessage(const char* japanese, const std::vector<MessageArg>& args);
// ShowErrorScreen (pending saves written first) with the given lines.
void ShowSoundError(const std::string& title, const std::string& line2, const std::string& line3);

// Why a sound cannot be played, in the message language ("an MP3 file that is damaged").
std::string UnplayableSoundText(const kit::UnplayableSound& why);
// A sound file that was read but cannot be played says why once (later loads of the same path
// stay quiet, as the game may ask for it at every play), as an unreadable picture does:
// "pelta: <path> cannot be played: <reason>" on the error output and the same line (without
// "pelta: ") in the error log.
void ReportUnplayableSound(const std::string& path, const std::vector<uint8_t>& image);
