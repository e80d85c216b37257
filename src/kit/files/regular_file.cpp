/*
 * Opens a host path without blocking, refuses anything but a regular file, and reads at most a
 * caller's limit into a reused buffer. ReadInto does the work, and ReadRegularFile empties the
 * buffer after any failure. Descriptor closes the file on every return.
 */
#include "kit/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kit {

namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

bool ReadAll(int fd, uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, out + done, count - done);
        // A signal before any byte arrived retries; a zero return (the file shrank below its stat
        // size) or any other error fails the read.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

RegularFileRead ReadInto(const std::string& path, uint64_t max_bytes, OverLimit over,
                         std::vector<uint8_t>& bytes) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return errno == ENXIO ? RegularFileRead::kNotAFile : RegularFileRead::kMissing;
    struct stat st;
    if (::fstat(file.get(), &st) != 0) return RegularFileRead::kMissing;
    if (!S_ISREG(st.st_mode)) return RegularFileRead::kNotAFile;
    uint64_t size = uint64_t(st.st_size);
    if (size > max_bytes) {
        if (over == OverLimit::kRefuse) return RegularFileRead::kTooLarge;
        // With kReadHead, a 25-byte file and a limit of 10 give a 10-byte buffer holding the first
        // 10 bytes.
        size = max_bytes;
    }
    // Sized first: a buffer already as large is not filled with zeros before the read.
    bytes.resize(size_t(size));
    return ReadAll(file.get(), bytes.data(), bytes.size()) ? RegularFileRead::kRead
                                                           : RegularFileRead::kReadFailed;
}

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, uint64_t max_bytes, OverLimit over,
                                std::vector<uint8_t>& bytes) {
    const RegularFileRead result = ReadInto(path, max_bytes, over, bytes);
    // The caller never sees a partly filled or resized buffer.
    if (result != RegularFileRead::kRead) bytes.clear();
    return result;
}

}  // namespace kit
