#pragma once

// The one check for every file or folder name that a game gives at run time (extra common
// event files, file and string commands, database CSV files, downloads, save slots named by a
// file): whether the name stays inside the game folder. Every such name passes through
// IsSafeRelativePath before the runtime opens, creates, lists or deletes anything with it.

#include <string_view>

// True when `path`, taken relative to the game folder, cannot name anything outside it. "/" and
// "\" both separate folders. Refused:
// - a name that begins with "/" or "\" (the root of the disk, or a network share with two);
// - ".." anywhere from the second character on, and a part of the path that is exactly "..";
// - ":" (drive letters and streams), "%" (environment names), "./" and ".\" anywhere.
// The empty name and "." (the game folder itself) are safe, and so is "..x": a leading ".."
// only counts when it names the parent folder.
bool IsSafeRelativePath(std::string_view path);
