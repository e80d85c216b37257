#pragma once

// Small services on files and folders that several parts of the runtime share. Paths use "/"
// (a "\" is accepted too) and UTF-8; names resolve without regard to case as everywhere in the
// kit's file layer.

#include <string>
#include <string_view>

// The program's folder, with a trailing "/".
std::u16string GetProgramDirectoryW();
std::string GetProgramDirectory();

// Creates every folder named in `relative_path` below `base_folder` (existing folders are no
// error, failures are left for the later file write to report) and returns the last part of
// the path, the file name. Every ".." is taken out of the relative path first, so nothing is
// created above the base. Afterwards the current folder is the base folder.
std::string MakeDirectories(std::string_view relative_path, std::string_view base_folder);

// Moves the folder tree `source` into `destination` (created when missing; files there are
// replaced). Entries whose names begin with "." and symbolic links stay in the source. Returns 1 on
// success, 0 when a path is missing or too long, source and destination are the same folder, the
// destination lies inside the source, or a copy or sub-move fails (what was moved stays moved).
int MoveDirectoryTree(std::string_view source, std::string_view destination);

// Writes `text` (up to its first NUL) to `path` with every "\n" written as CR LF. On failure
// shows the write-error message box and returns false.
bool WriteTextFile(std::string_view text, std::string_view path);
