#pragma once

// Classifies a path by the first 64 bytes of the file: no such file or folder, a plain folder,
// not an archive, or one of the archive formats.

#include <string>

// Results of ProbeArchiveFile.
enum ArchiveProbeResult : int {
    kProbeMissing = -1,        // neither the file nor the path without its extension exists
    kProbeFolder = 0,          // no such file, but the path without its last extension exists
    kProbeNotArchive = -2,     // a file that does not start with "DX"
    kProbeUnknownFormat = -3,  // version 8 with a flags word of no known format
    kProbeOtherVersion = 9,    // an archive of another version than 8
    kProbeFormat10 = 10,
    kProbeFormat11 = 11,
    kProbeFormat12 = 12,
    kProbeKeyFileFormat = 1000,
};

// `path` is UTF-8 and goes through the kit's path resolution (any case, "\" or "/"); the file
// itself is read from disk, never from an archive.
int ProbeArchiveFile(const std::string& path);
// The classification of a file's first bytes (fewer than 64 count as not an archive when they
// hold no "DX"; a cut header reads as zeros).
int ProbeArchiveBytes(const unsigned char* bytes, size_t size);
