#pragma once

// "Game_ErrorLog.txt" in the program folder: every error shown on the error screen since the
// start, each as its three lines and a line of dashes. Deleted at every start.

#include <string>

inline constexpr const char* kErrorLogName = "Game_ErrorLog.txt";
inline constexpr const char* kErrorLogSeparator = "--------------------";

// Appends one line. True when the file could be opened for appending at once; when it could
// not, the file is made anew (empty) and the line written to it if possible, and false.
bool WriteErrorLog(const std::string& line);
// Deletes the error log; true.
bool DeleteErrorLog();
