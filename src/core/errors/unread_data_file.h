#pragma once

// A data file the game goes on without, where the loader shows no box of its own: the player
// would otherwise meet its consequence (a black map that cannot be walked on, for a missing tile
// set) with no word of the cause. The file is named on the error output and in the error log.

#include <string>

// Writes "pelta: " and the message dictionary's text for `japanese`, its "%s" filled with `path`,
// to the error output and the same line (without "pelta: ") to the error log.
void ReportUnreadDataFile(const char* japanese, const std::string& path);
