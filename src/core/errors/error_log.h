#pragma once

// "Game_ErrorLog.txt" in the program folder: every error shown on the error screen since the
// start, each as its three lines and a line of dashes. Deleted at every start. Each line is added
// at the end of the file by one write, so a line costs what its bytes cost however long the log
// has grown, and the lines before it are never written again.

#include <span>
#include <string>
#include <string_view>

inline constexpr const char* kErrorLogName = "Game_ErrorLog.txt";
inline constexpr const char* kErrorLogSeparator = "--------------------";

// Appends one line. True when the file could be opened for appending at once; when it could
// not, the file is made anew (empty) and the line written to it if possible, and false.
bool WriteErrorLog(const std::string& line);
// Deletes the error log; true. Also keeps the log's path made for WriteErrorLogWithoutMemory.
bool DeleteErrorLog();

// Appends `lines` (at most four) as WriteErrorLog does, without allocating memory: for an exit
// after memory ran out. Goes to the path the last DeleteErrorLog kept; false before there was
// one, or when the file cannot be appended to (nothing is made anew then).
bool WriteErrorLogWithoutMemory(std::span<const std::string_view> lines);
