#include "core/datafile/file_bytes.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>

#include "kit/files/file_layer.h"
#include "kit/files/host_files.h"

namespace {

// An open file of the file layer, closed when it goes.
class OpenDataFile {
  public:
    explicit OpenDataFile(const std::string& path)
        : handle_(path.empty() || kit::IsFolder(path) ? kit::kNoFile : kit::OpenFile(path)) {}
    ~OpenDataFile() {
        if (handle_ != kit::kNoFile) kit::CloseFile(handle_);
    }
    OpenDataFile(const OpenDataFile&) = delete;
    OpenDataFile& operator=(const OpenDataFile&) = delete;

    bool IsOpen() const { return handle_ != kit::kNoFile; }
    int64_t Size() const { return kit::FileSize(handle_); }
    // Reads up to `most` bytes from the position into `bytes`, cut to the bytes read: a file
    // that ends early was cut short since its size was taken, and is taken at what it gave.
    // False on a read error. The bytes go straight into the buffer, unzeroed: a large file is
    // copied once, not twice, and its pages are touched by the read alone.
    bool Read(size_t most, FileBuffer& bytes) const {
        bytes.resize(most);
        size_t done = 0;
        while (done < most) {
            const int64_t got =
                kit::ReadFile(handle_, bytes.data() + done, static_cast<int64_t>(most - done));
            if (got < 0) return false;
            if (got == 0) break;
            done += static_cast<size_t>(got);
        }
        bytes.resize(done);
        return true;
    }

  private:
    kit::FileHandle handle_;
};

std::atomic<uint64_t> read_at_once_bytes{kDataFileReadAtOnceBytes};

// What a loader may read of a file of `size` bytes.
size_t ReadableBytes(int64_t size) {
    return static_cast<uint64_t>(size) > kLargestDataFileBytes ? kDataFileFirstPieceBytes
                                                               : static_cast<size_t>(size);
}

}  // namespace

// Through the kit's file layer, so data files are found in archives and under names written in
// another case, like every other file the game reads. A folder is no data file.
std::optional<DataFileRead> ReadDataFileStart(std::string_view path) {
    DataFileRead read;
    read.path = std::string(path);
    const OpenDataFile file(read.path);
    if (!file.IsOpen()) return std::nullopt;
    const int64_t size = file.Size();
    if (size < 0) return std::nullopt;
    read.whole_size = ReadableBytes(size);
    const size_t first = read.whole_size <= read_at_once_bytes.load(std::memory_order_relaxed)
                             ? read.whole_size
                             : std::min(read.whole_size, kDataFileFirstPieceBytes);
    if (!file.Read(first, read.bytes)) return std::nullopt;
    if (read.bytes.size() < first) read.whole_size = read.bytes.size();
    return read;
}

void SetDataFileReadAtOnceBytesForTest(uint64_t bytes) {
    read_at_once_bytes.store(bytes, std::memory_order_relaxed);
}

void DataFileRead::ReadWhole() {
    const OpenDataFile file(path);
    const int64_t size = file.IsOpen() ? file.Size() : -1;
    if (size < 0 || !file.Read(ReadableBytes(size), bytes)) bytes.clear();
    whole_size = bytes.size();
}

std::optional<FileBuffer> ReadDataFileWhole(std::string_view path) {
    std::optional<DataFileRead> read = ReadDataFileStart(path);
    if (!read) return std::nullopt;
    if (!read->Whole()) read->ReadWhole();
    return std::move(read->bytes);
}

std::optional<FileBuffer> ReadDataFileBytes(std::string_view path) {
    const OpenDataFile file{std::string(path)};
    if (!file.IsOpen()) return std::nullopt;
    const int64_t size = file.Size();
    if (size < 0) return std::nullopt;
    std::optional<FileBuffer> bytes(std::in_place);
    if (!file.Read(static_cast<size_t>(size), *bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> ReadDiskFileBytes(std::string_view path) {
    std::ifstream in(std::string(path), std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}
