#pragma once

// One open DXA archive: its header, its decoded header block with the name, file and directory
// tables, and its bytes (on disk or in memory). Lookups walk the tables from the root; files
// are read keyed and compressed as stored, and come out as their plain bytes.
//
// Nothing in the tables is trusted: every offset, count and size is checked against the header
// block or the archive before it is used, so a damaged archive makes a lookup or an open fail
// and never makes the reader touch memory outside its buffers. An Archive is immutable after
// Open (and UnkeyArchiveTree), so several threads may look up and read at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/archive_key.h"
#include "core/archive/archive_source.h"
#include "kit/files/file_layer.h"

struct ArchiveHeader {
    uint16_t version = 0;
    uint32_t block_size = 0;
    uint64_t data_area = 0;
    uint64_t block_offset = 0;
    uint64_t file_table = 0;
    uint64_t directory_table = 0;
    uint32_t code_page = 932;  // already mapped: an unknown value reads as 932
    uint32_t flags = 0;
    uint8_t huffman_kb = 0;
};

// One entry of the file table as found by a lookup.
struct ArchiveEntry {
    uint64_t entry_offset = 0;      // in the file table
    uint64_t directory_record = 0;  // record of the directory that lists the entry
    bool is_directory = false;
    uint64_t data_offset = 0;   // relative to the data area (a directory: its record)
    uint64_t size = 0;          // unpacked size S
    uint64_t lz_size = 0;       // all ones: no LZ stage
    uint64_t huffman_size = 0;  // all ones: no Huffman stage
    uint64_t creation_time = 0;
    uint64_t write_time = 0;
    std::string name;  // as written, in the archive's character code
};

class Archive : public std::enable_shared_from_this<Archive> {
  public:
    // Reads the header and the header block. `key_text` is the archive key string (the default
    // key string when none is set). Null when the source is no version-8 archive or its header
    // block cannot be read and decoded.
    static std::shared_ptr<Archive> Open(std::unique_ptr<ArchiveSource> source,
                                         std::string_view key_text);

    const ArchiveHeader& header() const { return header_; }
    bool keyed() const;
    // The archive's character code for names.
    int code_page() const { return static_cast<int>(header_.code_page); }

    // Finds a file (not a directory) by its path inside the archive: names in the archive's
    // character code, "\" or "/" between them. "." stays, ".." goes up (failing at the root), a
    // leading separator starts at the root.
    std::optional<ArchiveEntry> FindFile(std::string_view inner_path) const;
    // The directory record of a folder path (the root for an empty path).
    std::optional<uint64_t> FindDirectory(std::string_view inner_path) const;
    // The entries of a directory in table order; nothing when its record is damaged.
    std::optional<std::vector<ArchiveEntry>> ListDirectory(uint64_t directory_record) const;

    // The key of a file: MakeArchiveKey of the key string, the file's upper-case name and those
    // of the directories above it up to (not including) the root. Nothing when the directory
    // chain is damaged.
    std::optional<ArchiveKey> FileKey(const ArchiveEntry& entry) const;

    // Opens a file for reading. Stored files are read on demand; compressed files are decoded
    // whole here. Null when the file's bytes lie outside the archive or do not decode.
    std::unique_ptr<kit::ArchiveStream> OpenStream(const ArchiveEntry& entry);
    // The plain contents of a file, or nothing.
    std::optional<std::vector<uint8_t>> ReadWholeFile(const ArchiveEntry& entry);

    // For an archive held in memory: removes the keying of every file in place, so that reads
    // are plain copies from then on. False when the archive is not in memory.
    bool UnkeyArchiveTree();
    bool in_memory() const { return memory_ != nullptr; }
    uint64_t source_size() const { return source_->Size(); }

  private:
    Archive() = default;

    bool ReadHeaderBlock();
    bool EntryAt(uint64_t offset, ArchiveEntry* entry) const;
    bool DirectoryAt(uint64_t offset, uint64_t* own_entry, uint64_t* parent, uint64_t* count,
                     uint64_t* first) const;
    // Upper-case name bytes of the name record at `offset`, without padding.
    std::optional<std::string_view> UpperName(uint64_t offset) const;
    std::optional<uint64_t> Walk(std::string_view path, bool last_is_file,
                                 std::optional<ArchiveEntry>* file) const;
    std::optional<uint64_t> FindInDirectory(uint64_t directory, std::string_view name,
                                            bool want_directory, ArchiveEntry* found) const;
    // Where a file's stored run lies (absolute in the archive) and how long it is.
    bool StoredRun(const ArchiveEntry& entry, uint64_t* start, uint64_t* size) const;
    bool Decode(const ArchiveEntry& entry, std::span<uint8_t> stored,
                std::vector<uint8_t>* out) const;

    std::unique_ptr<ArchiveSource> source_;
    uint8_t* memory_ = nullptr;  // the source's bytes when in memory
    bool unkeyed_ = false;       // files were unkeyed in place
    ArchiveHeader header_;
    std::string key_text_;
    ArchiveKey header_key_{};
    std::vector<uint8_t> block_;
};

// Upper-cases a-z, leaving every other byte alone: the case rule of archive names.
std::string UpperArchiveName(std::string_view name);
