/*
 * Reads a packed archive through an ArchiveSource. Open checks the signature and version, copies
 * the header fields, and loads the header block, which holds the file table, the directory records
 * and the names; that block is either stored or packed with Huffman then LZ coding, and is unkeyed
 * with the archive key unless the header flag says otherwise. Path lookups walk directory records
 * and match upper-case, padded names in the block. OpenStream keys each file with the key text,
 * the file's name and its ancestor directories' names. It then serves the file either on demand
 * from the source or decoded whole in memory. UnkeyArchiveTree can remove all file keying in place
 * when the source is held in memory.
 */
#include "core/archive/archive.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>

#include "core/archive/archive_codec.h"
#include "core/archive/archive_format.h"

namespace af = archive_format;

namespace {

// Little-endian readers; each one reads exactly 2, 4 or 8 bytes at p.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t U64(const uint8_t* p) {
    return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32;
}

// Whether [offset, offset + size) lies within `total`, without overflow.
bool Fits(uint64_t offset, uint64_t size, uint64_t total) {
    // Checking size against the room left avoids adding the two values. For example, offset 10,
    // size 5 and total 12 fail because 5 > 2.
    return offset <= total && size <= total - offset;
}

// Most output one LZ stream byte can stand for: a four-byte match token copies 8195 bytes.
constexpr uint64_t kLzMaxRatio = 2049;

// Any value outside the listed set is read as 932.
uint32_t KnownCodePage(uint32_t value) {
    switch (value) {
        case 932:
        case 936:
        case 949:
        case 950:
        case 1200:
        case 1201:
        case 1252:
        case 32764:
        case 32766:
        case 32767:
        case 65001:
            return value;
        default:
            return 932;
    }
}

// Bytes of a name stored in `capacity` padded bytes: up to the first NUL character (a NUL unit
// of two bytes for UTF-16 names).
size_t NameLength(const char* name, uint64_t capacity, uint32_t code_page) {
    if (code_page == 1200 || code_page == 1201) {
        // Steps two bytes at a time until a pair of zero bytes. For example, "A\0B\0\0\0" gives 4.
        // The i + 1 test keeps an odd capacity from reading past its end.
        uint64_t i = 0;
        while (i + 1 < capacity && (name[i] != 0 || name[i + 1] != 0)) i += 2;
        return static_cast<size_t>(std::min(i, capacity));
    }
    // Stops at capacity when no NUL occurs.
    return strnlen(name, static_cast<size_t>(capacity));
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A stored file read on demand: each read takes its bytes from the archive and removes the
// keying from key position S + the read position.
class StoredStream : public kit::ArchiveStream {
  public:
    // For uncompressed files size equals the entry's size, which is what the keying position in
    // Read relies on.
    StoredStream(std::shared_ptr<Archive> archive, ArchiveSource* source, uint64_t start,
                 uint64_t size, std::optional<ArchiveKey> key)
        : archive_(std::move(archive)), source_(source), start_(start), size_(size), key_(key) {}

    int64_t Read(void* buffer, int64_t size) override {
        if (size <= 0 || position_ >= size_) return 0;
        const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(size), size_ - position_);
        // A failed source read returns 0 and leaves the position where it was.
        if (!source_->ReadAt(start_ + position_, buffer, count)) return 0;
        // File byte k is keyed at position size + k. This matches the whole-file unkeying of
        // OpenStream and UnkeyArchiveTree, which start at the entry's size.
        if (key_) XorArchiveData(static_cast<uint8_t*>(buffer), count, *key_, size_ + position_);
        position_ += count;
        return static_cast<int64_t>(count);
    }
    bool Seek(int64_t offset, kit::SeekOrigin origin) override {
        return SeekWithin(offset, origin, size_, &position_);
    }
    int64_t Tell() const override { return static_cast<int64_t>(position_); }
    bool AtEnd() const override { return position_ >= size_; }
    int64_t Size() const override { return static_cast<int64_t>(size_); }

    // Works out base + offset with an overflow check, then clamps the result into 0 to size. With
    // size 100, seeking -10 from the beginning lands at 0 and seeking 50 from the end lands at
    // 100; only an overflowing sum fails.
    static bool SeekWithin(int64_t offset, kit::SeekOrigin origin, uint64_t size,
                           uint64_t* position) {
        const int64_t base = origin == kit::SeekOrigin::kBegin     ? 0
                             : origin == kit::SeekOrigin::kCurrent ? static_cast<int64_t>(*position)
                                                                   : static_cast<int64_t>(size);
        int64_t target;
        if (__builtin_add_overflow(base, offset, &target)) return false;
        *position =
            static_cast<uint64_t>(std::clamp<int64_t>(target, 0, static_cast<int64_t>(size)));
        return true;
    }

  private:
    std::shared_ptr<Archive> archive_;  // keeps the source alive while the stream is open
    ArchiveSource* source_;
    uint64_t start_;
    uint64_t size_;
    std::optional<ArchiveKey> key_;
    uint64_t position_ = 0;
};

// A decoded file held whole in memory.
class DecodedStream : public kit::ArchiveStream {
  public:
    explicit DecodedStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t size) override {
        if (size <= 0 || position_ >= bytes_.size()) return 0;
        const uint64_t count =
            std::min<uint64_t>(static_cast<uint64_t>(size), bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(count));
        position_ += count;
        return static_cast<int64_t>(count);
    }
    bool Seek(int64_t offset, kit::SeekOrigin origin) override {
        return StoredStream::SeekWithin(offset, origin, bytes_.size(), &position_);
    }
    int64_t Tell() const override { return static_cast<int64_t>(position_); }
    bool AtEnd() const override { return position_ >= bytes_.size(); }
    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
    // Hands over the buffer only before any read or seek away from 0. Afterwards the stream is
    // empty and reports a size of 0.
    std::optional<std::vector<uint8_t>> TakeWhole() override {
        if (position_ != 0) return std::nullopt;
        return std::exchange(bytes_, {});
    }

  private:
    std::vector<uint8_t> bytes_;
    uint64_t position_ = 0;
};

}  // namespace

// Only ASCII a to z change; every other byte, including those of multi-byte characters, is copied
// as is.
std::string UpperArchiveName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::shared_ptr<Archive> Archive::Open(std::unique_ptr<ArchiveSource> source,
                                       std::string_view key_text) {
    if (!source) return nullptr;
    uint8_t raw[af::kHeaderSize];
    // The signature and version are checked from the first four bytes before the full header is
    // read.
    if (!source->ReadAt(0, raw, 4)) return nullptr;
    if (raw[0] != 'D' || raw[1] != 'X' || U16(raw + af::kVersionOffset) != af::kVersion)
        return nullptr;
    if (!source->ReadAt(0, raw, af::kHeaderSize)) return nullptr;

    // Held in a shared_ptr because OpenStream calls shared_from_this so that open streams keep the
    // archive alive.
    std::shared_ptr<Archive> archive(new Archive());
    ArchiveHeader& h = archive->header_;
    h.version = U16(raw + af::kVersionOffset);
    h.block_size = U32(raw + af::kBlockSizeOffset);
    h.data_area = U64(raw + af::kDataAreaOffset);
    h.block_offset = U64(raw + af::kBlockOffset);
    h.file_table = U64(raw + af::kFileTableOffset);
    h.directory_table = U64(raw + af::kDirectoryTableOffset);
    h.code_page = KnownCodePage(U32(raw + af::kCodePageOffset));
    h.flags = U32(raw + af::kFlagsOffset);
    h.huffman_kb = raw[af::kHuffmanKbOffset];
    archive->source_ = std::move(source);
    archive->memory_ = archive->source_->MemoryData();
    archive->key_text_ = std::string(key_text);
    archive->header_key_ = MakeArchiveKey(key_text);
    // Sizes in the header can ask for very large buffers; a failed allocation is reported as a
    // failed open instead of escaping.
    try {
        if (!archive->ReadHeaderBlock()) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The root's record must be readable, or no lookup can start.
    uint64_t own, parent, count, first;
    if (!archive->DirectoryAt(0, &own, &parent, &count, &first)) return nullptr;
    return archive;
}

bool Archive::keyed() const {
    // Keying is on unless the header sets kFlagNoKey.
    return (header_.flags & af::kFlagNoKey) == 0;
}

bool Archive::ReadHeaderBlock() {
    const uint64_t total = source_->Size();
    if (header_.flags & af::kFlagBlockStored) {
        if (!Fits(header_.block_offset, header_.block_size, total)) return false;
        block_.resize(header_.block_size);
        if (!source_->ReadAt(header_.block_offset, block_.data(), block_.size())) return false;
        // A stored block is unkeyed from key position 0.
        if (keyed()) XorArchiveData(block_.data(), block_.size(), header_key_, 0);
        return true;
    }
    if (header_.block_offset >= total) return false;
    // A packed block runs from its offset to the end of the source.
    std::vector<uint8_t> stored(static_cast<size_t>(total - header_.block_offset));
    if (!source_->ReadAt(header_.block_offset, stored.data(), stored.size())) return false;
    if (keyed()) XorArchiveData(stored.data(), stored.size(), header_key_, 0);
    const std::optional<uint64_t> lz_size = ArchiveHuffmanUnpackedSize(stored);
    // Every byte that a Huffman stream gives takes at least one bit of it.
    if (!lz_size || *lz_size > static_cast<uint64_t>(stored.size()) * 8) return false;
    // Refuses block sizes that no LZ stream of this length can reach, before allocating them: 10
    // LZ bytes allow at most 20,490.
    if (header_.block_size > *lz_size * kLzMaxRatio) return false;
    std::vector<uint8_t> lz(static_cast<size_t>(*lz_size));
    if (!DecodeArchiveHuffman(stored, lz)) return false;
    block_.resize(header_.block_size);
    return DecodeArchiveLz(lz, block_);
}

bool Archive::EntryAt(uint64_t offset, ArchiveEntry* entry) const {
    // The offset is relative to the file table; both the table position and the whole entry must
    // lie inside the block.
    if (!Fits(header_.file_table, offset, block_.size())) return false;
    const uint64_t at = header_.file_table + offset;
    if (!Fits(at, af::kFileEntrySize, block_.size())) return false;
    const uint8_t* p = block_.data() + at;
    const uint64_t name_offset = U64(p);
    entry->entry_offset = offset;
    entry->is_directory = (U64(p + 8) & af::kAttributeDirectory) != 0;
    entry->creation_time = U64(p + 16);
    entry->write_time = U64(p + 32);
    entry->data_offset = U64(p + 40);
    entry->size = U64(p + 48);
    entry->lz_size = U64(p + 56);
    entry->huffman_size = U64(p + 64);
    if (!Fits(name_offset, 4, block_.size())) return false;
    // A name record holds a 16-bit unit count and a 16-bit sum, then the upper-case form and then
    // the written form, each units × 4 bytes. That is why both halves, units × 8 bytes, are
    // checked.
    const uint64_t units = U16(block_.data() + name_offset);
    if (!Fits(name_offset + 4, units * 8, block_.size())) return false;
    const char* written =
        reinterpret_cast<const char*>(block_.data() + name_offset + 4 + units * 4);
    entry->name.assign(written, NameLength(written, units * 4, header_.code_page));
    return true;
}

bool Archive::DirectoryAt(uint64_t offset, uint64_t* own_entry, uint64_t* parent, uint64_t* count,
                          uint64_t* first) const {
    // A directory record holds four 64-bit values: its own entry, its parent, its entry count and
    // its first entry.
    if (!Fits(header_.directory_table, offset, block_.size())) return false;
    const uint64_t at = header_.directory_table + offset;
    if (!Fits(at, af::kDirectoryRecordSize, block_.size())) return false;
    const uint8_t* p = block_.data() + at;
    *own_entry = U64(p);
    *parent = U64(p + 8);
    *count = U64(p + 16);
    *first = U64(p + 24);
    // All entries of the directory must lie in the header block.
    if (!Fits(header_.file_table, *first, block_.size())) return false;
    const uint64_t room = block_.size() - header_.file_table - *first;
    // Dividing the room by the entry size checks that count entries fit without multiplying. This
    // lets callers index every entry of the directory without further range checks.
    return *count <= room / af::kFileEntrySize;
}

std::optional<std::string_view> Archive::UpperName(uint64_t offset) const {
    // Returns the first copy of the name, the upper-case one that lookups compare against.
    if (!Fits(offset, 4, block_.size())) return std::nullopt;
    const uint64_t units = U16(block_.data() + offset);
    if (!Fits(offset + 4, units * 4, block_.size())) return std::nullopt;
    const char* upper = reinterpret_cast<const char*>(block_.data() + offset + 4);
    return std::string_view(upper, NameLength(upper, units * 4, header_.code_page));
}

std::optional<uint64_t> Archive::FindInDirectory(uint64_t directory, std::string_view name,
                                                 bool want_directory, ArchiveEntry* found) const {
    uint64_t own, parent, count, first;
    if (!DirectoryAt(directory, &own, &parent, &count, &first)) return std::nullopt;
    // The search form: upper-case, padded with NUL to whole 4-byte units (at least one NUL).
    const std::string upper = UpperArchiveName(name);
    // size / 4 + 1 units always leave at least one NUL: "ABCD" takes 2 units, or 8 bytes, and
    // "ABC" takes 1.
    const uint64_t units = upper.size() / 4 + 1;
    if (units > 0xFFFF) return std::nullopt;
    std::string padded = upper;
    padded.resize(units * 4, '\0');
    uint16_t parity = 0;
    // The sum of all padded bytes, kept modulo 65536, must equal the stored sum before the bytes
    // are compared.
    for (unsigned char c : padded) parity = static_cast<uint16_t>(parity + c);

    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t offset = first + i * af::kFileEntrySize;
        // No range check is needed here because DirectoryAt has already shown that all count
        // entries lie in the block.
        const uint8_t* p = block_.data() + header_.file_table + offset;
        // Files and directories are searched separately, so a directory never matches a file
        // request of the same name.
        if (((U64(p + 8) & af::kAttributeDirectory) != 0) != want_directory) continue;
        const uint64_t name_offset = U64(p);
        if (!Fits(name_offset, 4 + units * 4, block_.size())) continue;
        const uint8_t* record = block_.data() + name_offset;
        if (U16(record) != units || U16(record + 2) != parity) continue;
        if (std::memcmp(record + 4, padded.data(), padded.size()) != 0) continue;
        if (!EntryAt(offset, found)) return std::nullopt;
        // Recorded so that FileKey can later climb from this directory to the root.
        found->directory_record = directory;
        return offset;
    }
    return std::nullopt;
}

std::optional<uint64_t> Archive::Walk(std::string_view path, bool last_is_file,
                                      std::optional<ArchiveEntry>* file) const {
    // Offset 0 in the directory table is the root's record.
    uint64_t directory = 0;  // the root's record
    size_t i = 0;
    while (i < path.size()) {
        // Repeated and leading separators are skipped.
        if (IsSeparator(path[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < path.size() && !IsSeparator(path[j])) ++j;
        const std::string_view part = path.substr(i, j - i);
        // A part is the last one when only separators follow it, so "a/b/" treats b as last.
        const bool last =
            j >= path.size() || path.find_first_not_of("\\/", j) == std::string_view::npos;
        i = j;
        // When a file is wanted, the last part is always looked up as a file, even "." or "..".
        if (last && last_is_file) {
            ArchiveEntry entry;
            if (!FindInDirectory(directory, part, false, &entry)) return std::nullopt;
            *file = entry;
            return directory;
        }
        if (part == ".") continue;
        uint64_t own, parent, count, first;
        if (!DirectoryAt(directory, &own, &parent, &count, &first)) return std::nullopt;
        if (part == "..") {
            if (parent == af::kNone) return std::nullopt;  // nothing above the root
            directory = parent;
            continue;
        }
        ArchiveEntry entry;
        if (!FindInDirectory(directory, part, true, &entry)) return std::nullopt;
        // A directory's entry gives the offset of its record in the directory table.
        directory = entry.data_offset;
    }
    // A path made only of separators, or an empty one, names no file. Without a file wanted, such
    // a path names the root, 0.
    if (last_is_file) return std::nullopt;  // a path that names no file
    return directory;
}

std::optional<ArchiveEntry> Archive::FindFile(std::string_view inner_path) const {
    std::optional<ArchiveEntry> file;
    if (!Walk(inner_path, true, &file)) return std::nullopt;
    return file;
}

std::optional<uint64_t> Archive::FindDirectory(std::string_view inner_path) const {
    std::optional<ArchiveEntry> unused;
    const std::optional<uint64_t> directory = Walk(inner_path, false, &unused);
    if (!directory) return std::nullopt;
    uint64_t own, parent, count, first;
    // The final record is checked again, because a path that ends in "." or ".." never reads it
    // during the walk.
    if (!DirectoryAt(*directory, &own, &parent, &count, &first)) return std::nullopt;
    return directory;
}

std::optional<std::vector<ArchiveEntry>> Archive::ListDirectory(uint64_t directory_record) const {
    uint64_t own, parent, count, first;
    // Any unreadable entry fails the whole listing.
    if (!DirectoryAt(directory_record, &own, &parent, &count, &first)) return std::nullopt;
    std::vector<ArchiveEntry> entries;
    for (uint64_t i = 0; i < count; ++i) {
        ArchiveEntry entry;
        if (!EntryAt(first + i * af::kFileEntrySize, &entry)) return std::nullopt;
        entry.directory_record = directory_record;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The key text is the archive key text followed by the file's upper-case name and then each
// ancestor directory's name, nearest first, up to but not including the root. For example, file X
// in B in A gives key text + "X" + "B" + "A".
std::optional<ArchiveKey> Archive::FileKey(const ArchiveEntry& entry) const {
    const uint64_t file_offset = header_.file_table + entry.entry_offset;
    if (!Fits(file_offset, af::kFileEntrySize, block_.size())) return std::nullopt;
    const std::optional<std::string_view> own_name = UpperName(U64(block_.data() + file_offset));
    if (!own_name) return std::nullopt;
    std::string text = key_text_;
    text += *own_name;
    // Directories up to the root; a chain longer than the table can hold records is a loop.
    uint64_t directory = entry.directory_record;
    // A chain of directories can hold at most as many records as fit in the block; a longer climb
    // can only be a loop.
    const uint64_t max_steps = block_.size() / af::kDirectoryRecordSize + 1;
    for (uint64_t step = 0;; ++step) {
        if (step > max_steps) return std::nullopt;
        uint64_t own, parent, count, first;
        if (!DirectoryAt(directory, &own, &parent, &count, &first)) return std::nullopt;
        if (parent == af::kNone) break;
        if (!Fits(header_.file_table, own, block_.size()) ||
            !Fits(header_.file_table + own, af::kFileEntrySize, block_.size()))
            return std::nullopt;
        const std::optional<std::string_view> name =
            UpperName(U64(block_.data() + header_.file_table + own));
        if (!name) return std::nullopt;
        text += *name;
        directory = parent;
    }
    return MakeArchiveKey(text);
}

bool Archive::StoredRun(const ArchiveEntry& entry, uint64_t* start, uint64_t* size) const {
    // The number of stored bytes is the Huffman output length when Huffman coding is used,
    // otherwise the LZ length, otherwise the plain size.
    if (entry.huffman_size != af::kNone) {
        const uint64_t target = entry.lz_size != af::kNone ? entry.lz_size : entry.size;
        const std::optional<uint64_t> stored =
            ArchiveHuffmanStoredSize(target, entry.huffman_size, header_.huffman_kb);
        if (!stored) return false;
        *size = *stored;
    } else if (entry.lz_size != af::kNone) {
        *size = entry.lz_size;
    } else {
        *size = entry.size;
    }
    // Checked in two steps, so that data_area + data_offset cannot overflow before the range test.
    if (!Fits(header_.data_area, entry.data_offset, source_->Size())) return false;
    *start = header_.data_area + entry.data_offset;
    return Fits(*start, *size, source_->Size());
}

bool Archive::Decode(const ArchiveEntry& entry, std::span<uint8_t> stored,
                     std::vector<uint8_t>* out) const {
    const bool lz = entry.lz_size != af::kNone;
    const bool huffman = entry.huffman_size != af::kNone;
    // Refuse sizes that no stream of this length can produce before allocating them.
    if (lz && entry.size / kLzMaxRatio > entry.lz_size) return false;
    if (huffman) {
        const uint64_t target = lz ? entry.lz_size : entry.size;
        // The coded length is huffman_kb × 2048 when ArchiveHuffmanIsPartial says so, otherwise
        // the whole target. For example, with huffman_kb 10, 20,480 coded bytes need at least
        // 2,560 Huffman bytes.
        const uint64_t coded = ArchiveHuffmanIsPartial(target, header_.huffman_kb)
                                   ? static_cast<uint64_t>(header_.huffman_kb) * 2048
                                   : target;
        if (coded / 8 > entry.huffman_size) return false;
    }
    out->resize(static_cast<size_t>(entry.size));
    if (!lz) {
        // Huffman only: decodes straight into the output.
        return DecodeArchiveHuffmanPartial(stored, entry.huffman_size, header_.huffman_kb, *out);
    }
    if (!huffman) return DecodeArchiveLz(stored, *out);
    // Huffman then LZ: Huffman decodes into an intermediate buffer of lz_size bytes, and LZ
    // expands that buffer into the output.
    std::vector<uint8_t> lz_stream(static_cast<size_t>(entry.lz_size));
    if (!DecodeArchiveHuffmanPartial(stored, entry.huffman_size, header_.huffman_kb, lz_stream))
        return false;
    return DecodeArchiveLz(lz_stream, *out);
}

std::unique_ptr<kit::ArchiveStream> Archive::OpenStream(const ArchiveEntry& entry) {
    if (entry.is_directory) return nullptr;
    uint64_t start, size;
    if (!StoredRun(entry, &start, &size)) return nullptr;
    const bool compressed = entry.lz_size != af::kNone || entry.huffman_size != af::kNone;
    std::optional<ArchiveKey> key;
    // No key is made once the tree has been unkeyed, or for empty files; an empty file therefore
    // opens even when FileKey would fail.
    if (keyed() && !unkeyed_ && entry.size > 0) {
        key = FileKey(entry);
        if (!key) return nullptr;
    }
    if (!compressed) {
        // Uncompressed files are read on demand and unkeyed as each part is read.
        return std::make_unique<StoredStream>(shared_from_this(), source_.get(), start, size, key);
    }
    try {
        std::vector<uint8_t> stored(static_cast<size_t>(size));
        if (!source_->ReadAt(start, stored.data(), size)) return nullptr;
        // Compressed bytes are unkeyed from position entry.size, the same position
        // UnkeyArchiveTree uses, and only then decoded.
        if (key) XorArchiveData(stored.data(), stored.size(), *key, entry.size);
        std::vector<uint8_t> plain;
        if (!Decode(entry, stored, &plain)) return nullptr;
        return std::make_unique<DecodedStream>(std::move(plain));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::optional<std::vector<uint8_t>> Archive::ReadWholeFile(const ArchiveEntry& entry) {
    std::unique_ptr<kit::ArchiveStream> stream = OpenStream(entry);
    if (!stream) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(stream->Size()));
    // A single read must deliver the whole file; any short read makes the result empty.
    if (stream->Read(bytes.data(), static_cast<int64_t>(bytes.size())) !=
        static_cast<int64_t>(bytes.size()))
        return std::nullopt;
    return bytes;
}

bool Archive::UnkeyArchiveTree() {
    // Only a source held in memory can be rewritten in place.
    if (memory_ == nullptr) return false;
    if (!keyed() || unkeyed_) {
        // An archive without keying, or one already unkeyed, is only marked. This stops a second
        // call from applying the keying again.
        unkeyed_ = true;
        return true;
    }
    std::vector<uint64_t> pending{0};
    // Directories are visited depth first, and a directory seen before is not queued again, so a
    // loop in the records cannot repeat work.
    std::unordered_set<uint64_t> seen{0};
    while (!pending.empty()) {
        const uint64_t directory = pending.back();
        pending.pop_back();
        const std::optional<std::vector<ArchiveEntry>> entries = ListDirectory(directory);
        // An unreadable directory is skipped, and the rest of the tree is still processed.
        if (!entries) continue;
        for (const ArchiveEntry& entry : *entries) {
            if (entry.is_directory) {
                if (seen.insert(entry.data_offset).second) pending.push_back(entry.data_offset);
                continue;
            }
            if (entry.size == 0) continue;
            uint64_t start, size;
            if (!StoredRun(entry, &start, &size)) continue;  // fails again when opened
            const std::optional<ArchiveKey> key = FileKey(entry);
            if (!key) continue;
            // Each file's stored bytes are unkeyed in place, from the same key position OpenStream
            // uses. The header block is not touched here, since block_ is already an unkeyed copy.
            XorArchiveData(memory_ + start, static_cast<size_t>(size), *key, entry.size);
        }
    }
    // From now on OpenStream makes no keys for this archive.
    unkeyed_ = true;
    return true;
}
