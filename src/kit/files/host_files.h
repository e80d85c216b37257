#pragma once

// Operations on the host's files and folders. Every path may use "\" or "/" and any case: it is
// resolved as the file layer resolves it (see path_resolver.h) before the host is asked.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// The folder the game runs in: the current folder when the kit first asked for it (the player is
// started in the game's folder). Absolute, "/" separators, with a trailing "/".
std::string ProgramFolder();
// Makes another folder the program folder (tests; a game folder given on the command line).
void SetProgramFolder(const std::string& folder);

// The process's current folder (absolute, "/" separators, no trailing "/" except the root).
std::string CurrentFolder();
// Changes the current folder; false when the folder does not exist.
bool SetCurrentFolder(const std::string& folder);

bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);

// Creates one folder; its parent must exist. An existing folder counts as success.
bool MakeFolder(const std::string& path);
// Creates a folder and every missing folder above it. An existing folder counts as success.
bool MakeFolders(const std::string& path);
// Copies a file, replacing the target when `replace` (else an existing target fails the copy).
// The copy is written beside the target and then takes its name, so a copy that fails leaves
// the target as it was, and a link in the target's place is replaced, never followed. A folder
// is never replaced. A copy onto the source itself (under any case of its name, or through a
// link) changes nothing and succeeds.
bool CopyFile(const std::string& from, const std::string& to, bool replace = true);
// Whether two paths name one file (the same device and inode), each resolved as above; false
// when either does not exist.
bool SameFile(const std::string& a, const std::string& b);
// Moves or renames a file or folder; the target must not exist. Works across file systems for
// files.
bool MovePath(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);
// Removes a folder that is empty.
bool RemoveEmptyFolder(const std::string& path);
// Removes a folder with everything in it. A missing folder counts as failure.
bool DeleteFolderTree(const std::string& path);
// Writes bytes to a file, creating or replacing it as ReplaceFileAtomically does (atomic_file.h):
// a link in its place is replaced by the file, never written through. False on failure.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Appends bytes to the end of a file in one write, creating the file when missing: the bytes
// already there are never written again, so an append costs what its own bytes cost. False, with
// nothing changed, when anything but a regular file (a link, a FIFO, a folder) has the name.
bool AppendToFile(const std::string& path, const std::string& bytes);
// The same for a host path used as written (no case resolution), without allocating memory: for
// a file whose path was made while memory could still be had. `pieces` (at most
// kAppendPiecesMax) go in one write, in order.
inline constexpr size_t kAppendPiecesMax = 8;
bool AppendToHostFile(const char* host_path, std::span<const std::string_view> pieces);

}  // namespace kit
