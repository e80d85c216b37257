#pragma once

// The file and system commands: 1000 makes screenshots, folders, copies and deletions inside the
// game folder and adds a real-time wait; 1002 ends the main event.

#include <string>

class Game_EventInterpreter;

bool FileOperationCommand(Game_EventInterpreter& interpreter);  // 1000
bool EndMainEventCommand(Game_EventInterpreter& interpreter);   // 1002

// The file work of 1000, shared with 10001. Paths are relative to the program folder; a path
// that may leave it is refused with the outside-folder message and nothing is touched. With
// `report` a failed operation shows its message on the error screen (10001 reports nothing).
enum class ScreenshotFormat { kJpeg, kPng };
// Saves the drawing screen; with `report` the picture cache also learns of the new file.
bool SaveScreenshotInGame(const std::string& path, ScreenshotFormat format, int quality,
                          bool report);
// Creates one folder (its parent must exist); failures are never reported.
void MakeFolderInGame(const std::string& path);
// Replaces `target` by a copy of `source`.
bool CopyFileInGame(const std::string& source, const std::string& target, bool report);
