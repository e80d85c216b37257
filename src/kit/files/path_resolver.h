#pragma once

// Case-insensitive resolution of paths on a case-sensitive file system. Game data name files in
// any case ("BasicData\\Game.DAT") and saves are read back under lower-cased paths, so a name that
// does not exist as written is looked up folder by folder without regard to (ASCII) case.

#include <cstdint>
#include <string>

namespace kit {

// The path as it exists on disk: absolute, "/" separators, each part replaced by the real name of
// the entry that matches it without regard to case (an exact match is preferred; among several
// case-variants the first in byte order wins). Parts that match nothing are kept as written, so
// the result also names a file that is about to be created inside existing folders.
std::string ResolvePath(const std::string& path);
// The same, and `*known_missing` set when a folder listing held (see HeldFolderListings) already
// shows that the path names nothing: the caller then needs no call to the file system to learn
// it, and this took none.
std::string ResolvePath(const std::string& path, bool* known_missing);

// The resolver keeps folder listings. The kit's own create, rename and delete operations call
// this for the folder they changed (the listings of that folder and everything below it are
// dropped). A listing that misses a name, or leads to a path that no longer exists, is read again
// once, so changes made outside the kit are seen too; a miss is trusted without reading the
// folder again only while the folder's times show no change since it was listed (times that had
// settled by then: a change within the same tick of the file system's clock stays visible).
void ForgetFolderListings(const std::string& absolute_folder);
void ForgetAllFolderListings();
// How many folder listings the resolver has read so far (tests and benchmarks).
int64_t FolderListingsRead();

// While one of these lives, a name missing from a folder listing read during its life is taken as
// missing without listing the folder again: a load that looks for many files of one folder, some
// of them missing, lists it once. Changes made outside the kit meanwhile may go unseen until the
// last one ends; the kit's own are seen as always.
class HeldFolderListings {
  public:
    HeldFolderListings();
    ~HeldFolderListings();
    HeldFolderListings(const HeldFolderListings&) = delete;
    HeldFolderListings& operator=(const HeldFolderListings&) = delete;
};

}  // namespace kit
