#pragma once

// Finds the game's data: the archive key, the data folder or its archive, and the archives
// inside the data folder, and sets the archive reader up for them. The reader is plugged into
// the kit's file layer at every start; what it refuses goes to the runtime's log.

#include <functional>
#include <string>
#include <vector>

// Said after either message of a folder without a game: the player is most often started in
// the wrong folder (an installed player started from the home folder), or given an option it
// does not know ("--help"), which it passes over. The commands to copy stand on lines of their
// own, so that the box, which breaks long lines between words, shows each whole.
inline constexpr const char* kWhereTheGameIs =
    "このプレイヤーは、起動したフォルダにあるゲームを遊びます（Data フォルダか Data.zorv "
    "があるフォルダです）。\r\nゲームのフォルダに移動してから起動してください:\r\n"
    "    cd ゲームのフォルダ && pelta\r\n"
    "データフォルダの名前が Data でなければ、ゲームのフォルダで「-f」とその名前を付けて起動して"
    "ください:\r\n"
    "    pelta -f フォルダ名\r\n\r\n"
    "使い方: pelta [-f データフォルダ] [Test_Of_Main] [Use_Debug_Window]";

// 0 when the data can be read; -1 after a message box naming what cannot be read.
int SetUpArchives();

// Preloads archives within the memory budget (`between` runs after each archive of the data
// folder) and returns the paths the reader accepted. Nothing before SetUpArchives.
std::vector<std::string> PreloadGameArchives(const std::function<void()>& between);

// Releases an archive PreloadGameArchives returned.
void ReleasePreloadedArchive(const std::string& path);
