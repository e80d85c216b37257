#pragma once

// The runtime's log file, "pelta.log" in the program folder: on in test play, off otherwise.
// The start-up writes its progress there, and the archive reader the opens it refuses. Lines
// are UTF-8, written as given and flushed at once, so a start that hangs leaves its log behind.
// Safe to call from any thread (the file layer's loading threads log too).

#include <string>
#include <string_view>

inline constexpr const char* kRuntimeLogName = "pelta.log";

// On: starts the log anew as `folder` + "pelta.log" (`folder` ends in "/"); off: closes it, and
// later lines are dropped.
void SwitchRuntimeLog(bool on, const std::string& folder);
// Appends `text` when the log is on.
void AppendRuntimeLog(std::string_view text);
