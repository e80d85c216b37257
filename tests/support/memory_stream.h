/*
 * Serves a string's bytes as a seekable archive stream with one shared read position, which Read
 * advances and Seek sets, both kept within the string's length.
 */
#pragma once

// A file of the file layer held in memory, for readers that stand in for the disk in tests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "kit/files/file_layer.h"

namespace test_support {

class MemoryStream : public kit::ArchiveStream {
  public:
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t size) override {
        // Reads at most the bytes left, so a read at the end returns 0; with 10 bytes at position
        // 8, asking for 5 copies 2.
        const int64_t n = std::min<int64_t>(size, Size() - pos_);
        std::copy_n(bytes_.data() + pos_, n, static_cast<char*>(buffer));
        pos_ += n;
        return n;
    }
    bool Seek(int64_t offset, kit::SeekOrigin origin) override {
        const int64_t base = origin == kit::SeekOrigin::kBegin     ? 0
                             : origin == kit::SeekOrigin::kCurrent ? pos_
                                                                   : Size();
        // A target before the start or past the end is clamped to 0 or Size() rather than refused,
        // so Seek always reports success; offset 3 from the end of 10 bytes lands at 10.
        pos_ = std::clamp<int64_t>(base + offset, 0, Size());
        return true;
    }
    int64_t Tell() const override { return pos_; }
    bool AtEnd() const override { return pos_ >= Size(); }
    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }

  private:
    std::string bytes_;
    int64_t pos_ = 0;
};

}  // namespace test_support
