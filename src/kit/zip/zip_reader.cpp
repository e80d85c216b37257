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
    // Names are at most 65535 bytes in the format.
    std::vector<char> name(65536);
    if (unzGetCurrentFileInfo64(state_->file, &raw, name.data(), uLong(name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
        return ZipStep::Error;
    }
    const size_t length = std::min<size_t>(raw.size_filename, name.size() - 1);
    info.name.assign(name.data(), strnlen(name.data(), length));
    info.name_is_utf8 = (raw.flag & kFlagUtf8Name) != 0;
    const unsigned mode = unsigned(raw.external_fa >> 16);
    info.is_symlink = (raw.version >> 8) == kHostUnix && (mode & S_IFMT) == S_IFLNK;
    info.compressed_size = raw.compressed_size;
    info.uncompressed_size = raw.uncompressed_size;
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
    state_->entry_open = unzOpenCurrentFile(state_->file) == UNZ_OK;
    return state_->entry_open;
}

int ZipReader::Read(char* buffer, size_t capacity) {
    if (!state_->entry_open) return -1;
    const unsigned n = unsigned(std::min<size_t>(capacity, INT_MAX));
    return unzReadCurrentFile(state_->file, buffer, n);
}

bool ZipReader::CloseEntry() {
    if (!state_->entry_open) return false;
    state_->entry_open = false;
    return unzCloseCurrentFile(state_->file) == UNZ_OK;
}

}  // namespace kit
