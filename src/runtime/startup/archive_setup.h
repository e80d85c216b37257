#pragma once

// Finds the game's data: the archive key, the data folder or its archive, and the archives
// inside the data folder, and sets the archive reader up for them. The reader is plugged into
// the kit's file layer at every start; what it refuses goes to the runtime's log.

#include <functional>
#include <string>
#include <vector>

// 0 when the data can be read; -1 after a message box naming what cannot be read.
int SetUpArchives();

// Preloads archives within the memory budget (`between` runs after each archive of the data
// folder) and returns the paths the reader accepted. Nothing before SetUpArchives.
std::vector<std::string> PreloadGameArchives(const std::function<void()>& between);

// Releases an archive PreloadGameArchives returned.
void ReleasePreloadedArchive(const std::string& path);
