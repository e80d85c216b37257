/*
 * Supplies archive bytes through the ArchiveSource interface, either from an open file descriptor
 * read with positioned reads or from a vector held in memory. OpenArchiveFileSource opens and
 * checks the file. ReadArchiveFileIntoMemory reads the whole file through that source, wraps the
 * copy with MakeArchiveMemorySource and closes the descriptor. Both sources reject any read range
 * that does not lie wholly inside their size.
 */
#include "core/archive/archive_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace {

class FileSource : public ArchiveSource {
  public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* out, uint64_t size) const override {
        // Offset is checked first so that size_ - offset cannot wrap; with size_ 100 and offset
        // 90, a size of 20 fails because 20 > 10.
        if (offset > size_ || size > size_ - offset) return false;
        auto* dst = static_cast<uint8_t*>(out);
        while (size > 0) {
            // pread neither uses nor moves the descriptor's file position, so reads from several
            // threads do not disturb each other; short reads loop, and a result of 0 (the file
            // ended early) or an error gives false.
            const ssize_t got =
                ::pread(fd_, dst, static_cast<size_t>(size), static_cast<off_t>(offset));
            if (got <= 0) return false;
            dst += got;
            offset += static_cast<uint64_t>(got);
            size -= static_cast<uint64_t>(got);
        }
        return true;
    }

  private:
    int fd_;
    uint64_t size_;
};

class MemorySource : public ArchiveSource {
  public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(uint64_t offset, void* out, uint64_t size) const override {
        if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
        if (size > 0) std::memcpy(out, bytes_.data() + offset, static_cast<size_t>(size));
        return true;
    }
    uint8_t* MemoryData() override { return bytes_.data(); }

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<ArchiveSource> OpenArchiveFileSource(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // Folders, FIFOs and devices are refused; the size is taken once here, and every later read
    // range is checked against it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<ArchiveSource> ReadArchiveFileIntoMemory(const std::string& path) {
    auto file = OpenArchiveFileSource(path);
    if (!file) return nullptr;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(file->Size()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!file->ReadAt(0, bytes.data(), bytes.size())) return nullptr;
    return MakeArchiveMemorySource(std::move(bytes));
}

std::unique_ptr<ArchiveSource> MakeArchiveMemorySource(std::vector<uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}
