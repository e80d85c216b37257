/*
 * Maps into read-only memory the real file that the file layer would open, and owns that mapping.
 * MapRealFile fills a MappedFile through friendship. A move hands the mapping over and leaves the
 * source empty. Unmap releases the mapping on destruction or move assignment.
 */
#include "kit/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <utility>

#include "kit/files/file_layer.h"
#include "kit/files/path_resolver.h"

namespace kit {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

// The self check keeps a self-move from unmapping the very mapping it would then keep.
MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    Unmap();
}

void MappedFile::Unmap() {
    // An empty file has no mapping (data_ stays null), so nothing is unmapped; munmap needs a
    // non-const pointer.
    if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

std::optional<MappedFile> MapRealFile(const std::string& path) {
    // The stamp is there exactly when the layer would open a real file.
    if (!StampOfRealFile(path)) return std::nullopt;
    const std::string resolved = ResolvePath(path);
    // Without blocking, so that a FIFO put in the file's place never holds the open.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<MappedFile> mapped;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<uint64_t>(st.st_size) <= std::numeric_limits<size_t>::max()) {
        const size_t size = static_cast<size_t>(st.st_size);
        // mmap refuses a zero length, so an empty file gets a MappedFile with no bytes instead.
        if (size == 0) {
            mapped.emplace();
        } else if (void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
                   at != MAP_FAILED) {
            mapped.emplace();
            mapped->data_ = static_cast<const uint8_t*>(at);
            mapped->size_ = size;
        }
    }
    ::close(fd);
    return mapped;
}

}  // namespace kit
