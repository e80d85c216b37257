#pragma once

// The one check for every file or folder name that a game gives at run time (extra common
// event files, file and string commands, database CSV files, downloads, save slots named by a
// file): whether the name stays inside the game folder. Every such name passes through
// IsSafeRelativePath (its text) and then StaysInsideFolderOnDisk (where it leads on disk) before
// the runtime opens, creates, lists or deletes anything with it.

#include <string_view>

// True when `path`, taken relative to the game folder, cannot name anything outside it. "/" and
// "\" both separate folders. Refused:
// - a name that begins with "/" or "\" (the root of the disk, or a network share with two);
// - ".." anywhere from the second character on, and a part of the path that is exactly "..";
// - ":" (drive letters and streams), "%" (environment names), "./" and ".\" anywhere.
// The empty name and "." (the game folder itself) are safe, and so is "..x": a leading ".."
// only counts when it names the parent folder.
bool IsSafeRelativePath(std::string_view path);

// True when `relative_path` below `folder` still lies inside the folder once symbolic links are
// followed: a name that passes the text check can still leave the game folder through a link
// inside it. The path is first matched to the disk without regard to case, as the file layer
// opens it; its longest existing prefix is then resolved and must stay at or below the folder's
// own resolved path (folders that do not exist yet are judged by the prefix that does). A link
// that leads nowhere or loops is refused, since writing through it would create its target. An
// empty `folder` means the current folder; a folder that does not exist keeps nothing inside.
// With LastName::Keep a link in the last part of the name is not followed: only the folders
// leading to it are judged, for a name that is replaced or deleted as it stands.
enum class LastName { Follow, Keep };
bool StaysInsideFolderOnDisk(std::string_view folder, std::string_view relative_path,
                             LastName last = LastName::Follow);
