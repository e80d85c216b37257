#pragma once

// Reads data files into memory. All data-file loaders read through here, so the file layer
// (folders, archives, names in any case) is reached from one place.
//
// A file is read into memory of its own, never mapped, and parsed there: another program (an
// author's editor saving the file during a test play) may cut a file short at any moment, and a
// mapping cut short under its parse ends the process with a bus error, while bytes read stay as
// they were read. A scrambled file is unscrambled in the same memory, so a file costs its size
// once.
//
// A loader reads a file (ReadDataFileStart) and parses it (ParseDataFile). A file of the sizes
// games have is read whole at once and parsed once. A larger one is read by its first piece
// first; only when its items need bytes past the piece is it read whole and parsed again. A
// large damaged file, whose first items are out of place or whose counts ask for more than the
// file holds, is so refused after one small read, whatever its size.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datafile/file_buffer.h"
#include "core/stream/data_stream.h"

// A file up to this size is read whole at once and parsed once: more than ten times the largest
// data file of a big game (a common-event file of 5,000 events of 30 commands takes 7 MiB, a
// database of 100,000 rows of twelve cells 9 MiB). Read by its first piece, such a file was
// parsed twice and its piece read twice; a damaged one this size costs no more than a real one.
inline constexpr uint64_t kDataFileReadAtOnceBytes = uint64_t(128) << 20;

// The bytes a loader judges a larger file by before it reads the rest: far more than the header
// and the first counts of any data file.
inline constexpr size_t kDataFileFirstPieceBytes = size_t(1) << 20;

// No data file of a real game comes near this size (a database of 100,000 rows of eight cells
// takes a few MiB). A larger file is never read past its first piece: an item that needs
// more makes it a damaged file.
inline constexpr uint64_t kLargestDataFileBytes = uint64_t(512) << 20;

// A data file being read: its first piece, or the whole of it.
struct DataFileRead {
    std::string path;
    FileBuffer bytes;
    // The bytes the file holds as far as its loader may read: its size, or the piece's when it
    // is larger than kLargestDataFileBytes, or the bytes read when it ended before its size.
    size_t whole_size = 0;

    bool Whole() const { return bytes.size() >= whole_size; }
    // Reads the file again from its start, as far as whole_size allows a loader to read (a file
    // changed meanwhile is taken as it is now; one that can no longer be read as empty). The
    // bytes then are all that is read of it.
    void ReadWhole();
    // A stream over the bytes held that knows the whole size.
    DataStream Stream() const { return DataStream::ViewingStart(bytes, whole_size); }
};

// The whole file as the file layer finds it (a real file or one in an archive) when it is no
// larger than kDataFileReadAtOnceBytes, else its first piece; nullopt when it cannot be opened
// or read.
std::optional<DataFileRead> ReadDataFileStart(std::string_view path);

// Tests: files larger than `bytes` are read by their first piece from now on, so that the second
// run of a loader's parse can be tried on files of a few MiB instead of hundreds. Tests set
// kDataFileReadAtOnceBytes back when they are done.
void SetDataFileReadAtOnceBytesForTest(uint64_t bytes);

// Runs `parse` over what `file` holds. When the parse needs bytes past the first piece
// (DataStreamNeedsMore), the file is read whole and `parse` runs again from its start: it must
// undo, or redo the same way, whatever its first run changed. A parse of the whole file never
// needs more.
template <class Parse>
auto ParseDataFile(DataFileRead& file, Parse&& parse) -> decltype(parse()) {
    if (!file.Whole()) {
        try {
            return parse();
        } catch (const DataStreamNeedsMore&) {
        }
        file.ReadWhole();
    }
    return parse();
}

// The whole file (the first piece of one larger than kLargestDataFileBytes), or nullopt, for a
// loader that compares or keeps a file's bytes as they are.
std::optional<FileBuffer> ReadDataFileWhole(std::string_view path);

// The bytes of the file as the file layer finds it, or nullopt when it cannot be opened or read.
// A file cut short while it is read gives the bytes it still held, which its loader refuses as
// it refuses any short file. For files that are not game data (text a game reads and writes).
std::optional<FileBuffer> ReadDataFileBytes(std::string_view path);

// The bytes of a real file on disk at a host path, never one from an archive (files that
// decide how archives are read), or nullopt.
std::optional<std::vector<uint8_t>> ReadDiskFileBytes(std::string_view path);
