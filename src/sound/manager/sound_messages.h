#pragma once

// The sound manager's error messages: the dictionary's text with its "%d" and "%s" filled in
// order (never used as a printf format), shown on the error screen with the processing
// location.

#include <string>
#include <variant>
#include <vector>

using MessageArg = std::variant<int, std::string>;

std::string FormatSoundMessage(const char* japanese, const std::vector<MessageArg>& args);
// ShowErrorScreen (pending saves written first) with the given lines.
void ShowSoundError(const std::string& title, const std::string& line2, const std::string& line3);
