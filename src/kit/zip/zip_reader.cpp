#include "kit/zip/zip_reader.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kit {

namespace {

// The zip "made by" host number of Unix: only such entries keep Unix mode bits in the upper
// half of their external attributes.
constexpr unsigned kHostUnix = 3;
// General-purpose flag bit: the name is UTF-8.
constexpr unsigned long kFlagUtf8Name = 1u << 11;

// An archive held in memory, read through minizip's file functions.
struct MemoryArchive {
    const unsigned char* bytes = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

voidpf ZCALLBACK MemoryOpen(voidpf opaque, const void*, int) {
    return opaque;
}

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buffer, uLong count) {
    MemoryArchive& archive = *static_cast<MemoryArchive*>(stream);
    const uint64_t left = archive.position < archive.size ? archive.size - archive.position : 0;
    const uint64_t n = std::min<uint64_t>(left, count);
    if (n > 0) std::memcpy(buffer, archive.bytes + archive.position, size_t(n));
    archive.position += n;
    return uLong(n);
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream) {
    return static_cast<MemoryArchive*>(stream)->position;
}

long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    MemoryArchive& archive = *static_cast<MemoryArchive*>(stream);
    uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = archive.position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = archive.size;
            break;
        default:
            return -1;
    }
    if (offset > archive.size || base > archive.size - offset) return -1;
    archive.position = base + offset;
    return 0;
}

int ZCALLBACK MemoryClose(voidpf, voidpf) {
    return 0;
}
int ZCALLBACK MemoryError(voidpf, voidpf) {
    return 0;
}

// The extra field that holds an entry's 64-bit sizes, and the 32-bit value that sends a reader
// there. minizip's own reading of this field never matches on 64-bit Linux (it compares with an
// unsigned long of all ones), so the reader takes the sizes from the field itself.
constexpr unsigned kZip64ExtraId = 0x0001;
constexpr uint64_t kSizeInExtraField = 0xFFFFFFFFu;

uint64_t ReadLittleEndian(const unsigned char* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

// Replaces the sizes that the 32-bit fields leave to the 64-bit extra field. The field holds,
// in this order, only the values whose 32-bit field is all ones.
void ReadZip64Sizes(const unsigned char* extra, size_t length, ZipEntryInfo& info) {
    size_t at = 0;
    while (at + 4 <= length) {
        const unsigned id = unsigned(ReadLittleEndian(extra + at, 2));
        const size_t size = size_t(ReadLittleEndian(extra + at + 2, 2));
        const unsigned char* data = extra + at + 4;
        if (at + 4 + size > length) return;
        if (id == kZip64ExtraId) {
            size_t read = 0;
            for (uint64_t* field : {&info.uncompressed_size, &info.compressed_size}) {
                if (*field != kSizeInExtraField) continue;
                if (read + 8 > size) return;
                *field = ReadLittleEndian(data + read, 8);
                read += 8;
            }
            return;
        }
        at += 4 + size;
    }
}

// An archive whose first bytes are the end-of-directory record holds no entries.
bool StartsWithEndRecord(const void* bytes, size_t size) {
    return size >= 22 && std::memcmp(bytes, "PK\x05\x06", 4) == 0;
}

}  // namespace

struct ZipReader::State {
    unzFile file = nullptr;
    // An archive of no entries: minizip does not open one, though it is a valid archive.
    bool empty = false;
    MemoryArchive memory;
    bool entry_open = false;
    // The open entry as its header states it, and what was read of it: a reader checks the
    // length and checksum itself, since minizip skips its check on entries with 64-bit sizes.
    uint64_t entry_size = 0;
    uint32_t entry_crc = 0;
    uint64_t entry_read = 0;
    uLong read_crc = 0;
    // Kept from entry to entry: an archive of many small entries would otherwise spend its time
    // clearing fresh buffers.
    std::vector<char> name_buffer;
    std::vector<unsigned char> extra_buffer;
};

ZipReader::ZipReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

ZipReader::~ZipReader() {
    if (state_->empty) return;
    if (state_->entry_open) unzCloseCurrentFile(state_->file);
    unzClose(state_->file);
}

std::unique_ptr<ZipReader> ZipReader::OpenFile(const std::string& path) {
    auto state = std::make_unique<State>();
    state->file = unzOpen64(path.c_str());
    if (state->file == nullptr) {
        char head[22];
        FILE* file = std::fopen(path.c_str(), "rb");
        const size_t n = file != nullptr ? std::fread(head, 1, sizeof(head), file) : 0;
        if (file != nullptr) std::fclose(file);
        if (!StartsWithEndRecord(head, n)) return nullptr;
        state->empty = true;
    }
    return std::unique_ptr<ZipReader>(new ZipReader(std::move(state)));
}

std::unique_ptr<ZipReader> ZipReader::OpenMemory(const void* bytes, size_t size) {
    auto state = std::make_unique<State>();
    state->memory.bytes = static_cast<const unsigned char*>(bytes);
    state->memory.size = size;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = MemoryOpen;
    functions.zread_file = MemoryRead;
    functions.zwrite_file = MemoryWrite;
    functions.ztell64_file = MemoryTell;
    functions.zseek64_file = MemorySeek;
    functions.zclose_file = MemoryClose;
    functions.zerror_file = MemoryError;
    functions.opaque = &state->memory;
    // minizip hands the "path" to the open function only; the opaque record is the archive.
    state->file = unzOpen2_64("memory", &functions);
    if (state->file == nullptr) {
        if (!StartsWithEndRecord(bytes, size)) return nullptr;
        state->empty = true;
    }
    return std::unique_ptr<ZipReader>(new ZipReader(std::move(state)));
}

ZipStep ZipReader::Current(ZipEntryInfo& info) {
    if (state_->empty) return ZipStep::End;
    unz_file_info64 raw{};
    std::vector<char>& name = state_->name_buffer;
    std::vector<unsigned char>& extra = state_->extra_buffer;
    // Names and extra fields are at most 65535 bytes in the format.
    name.resize(65536);
    extra.resize(65535);
    if (unzGetCurrentFileInfo64(state_->file, &raw, name.data(), uLong(name.size()), extra.data(),
                                uLong(extra.size()), nullptr, 0) != UNZ_OK) {
        return ZipStep::Error;
    }
    const size_t length = std::min<size_t>(raw.size_filename, name.size() - 1);
    info.name.assign(name.data(), strnlen(name.data(), length));
    info.name_is_utf8 = (raw.flag & kFlagUtf8Name) != 0;
    const unsigned mode = unsigned(raw.external_fa >> 16);
    info.is_symlink = (raw.version >> 8) == kHostUnix && (mode & S_IFMT) == S_IFLNK;
    info.compressed_size = raw.compressed_size;
    info.uncompressed_size = raw.uncompressed_size;
    ReadZip64Sizes(extra.data(), std::min<size_t>(raw.size_file_extra, extra.size()), info);
    state_->entry_size = info.uncompressed_size;
    state_->entry_crc = uint32_t(raw.crc);
    return ZipStep::Ok;
}

ZipStep ZipReader::Next() {
    if (state_->empty) return ZipStep::End;
    const int result = unzGoToNextFile(state_->file);
    if (result == UNZ_END_OF_LIST_OF_FILE) return ZipStep::End;
    return result == UNZ_OK ? ZipStep::Ok : ZipStep::Error;
}

bool ZipReader::OpenEntry() {
    if (state_->empty) return false;
    if (state_->entry_open) CloseEntry();
    ZipEntryInfo info;
    if (Current(info) != ZipStep::Ok) return false;
    state_->entry_open = unzOpenCurrentFile(state_->file) == UNZ_OK;
    state_->entry_read = 0;
    state_->read_crc = crc32(0, nullptr, 0);
    return state_->entry_open;
}

int ZipReader::Read(char* buffer, size_t capacity) {
    if (!state_->entry_open) return -1;
    const unsigned n = unsigned(std::min<size_t>(capacity, INT_MAX));
    const int got = unzReadCurrentFile(state_->file, buffer, n);
    if (got > 0) {
        state_->entry_read += uint64_t(got);
        state_->read_crc =
            crc32(state_->read_crc, reinterpret_cast<const Bytef*>(buffer), uInt(got));
    }
    return got;
}

bool ZipReader::CloseEntry() {
    if (!state_->entry_open) return false;
    state_->entry_open = false;
    const bool whole =
        state_->entry_read == state_->entry_size && uint32_t(state_->read_crc) == state_->entry_crc;
    return unzCloseCurrentFile(state_->file) == UNZ_OK && whole;
}

}  // namespace kit
