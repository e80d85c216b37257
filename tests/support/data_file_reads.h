#pragma once

// How the data loaders read their files: the size past which a file is read by its first piece,
// lowered for a test, and files of the file layer that count how often they are opened and how
// many bytes are read of them.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/datafile/file_bytes.h"
#include "kit/files/file_layer.h"

namespace test_support {

// While it lives, files larger than `bytes` are read by their first piece, so that the second run
// of a parse is tried on files of a few MiB.
class ReadByPieceAbove {
  public:
    explicit ReadByPieceAbove(uint64_t bytes) { SetDataFileReadAtOnceBytesForTest(bytes); }
    ~ReadByPieceAbove() { SetDataFileReadAtOnceBytesForTest(kDataFileReadAtOnceBytes); }
    ReadByPieceAbove(const ReadByPieceAbove&) = delete;
    ReadByPieceAbove& operator=(const ReadByPieceAbove&) = delete;
};

// Files held in memory, found by the file layer under the absolute paths they are added with
// (as files in an archive are), each counting the times it was opened and the bytes read of it.
class CountingFiles : public kit::ArchiveProvider {
  public:
    struct Counts {
        int opens = 0;
        uint64_t bytes_read = 0;
    };

    void Add(const std::string& path, std::vector<uint8_t> bytes) {
        const std::lock_guard lock(mutex_);
        files_[path] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    }
    Counts CountsOf(const std::string& path) const {
        const std::lock_guard lock(mutex_);
        const auto found = counts_.find(path);
        return found == counts_.end() ? Counts{} : found->second;
    }

    std::unique_ptr<kit::ArchiveStream> Open(const std::string& path) override {
        const std::lock_guard lock(mutex_);
        const auto found = files_.find(path);
        if (found == files_.end()) return nullptr;
        ++counts_[path].opens;
        return std::make_unique<Stream>(*this, path, found->second);
    }
    int64_t SizeOf(const std::string& path) override {
        const std::lock_guard lock(mutex_);
        const auto found = files_.find(path);
        return found == files_.end() ? -1 : int64_t(found->second->size());
    }
    bool Find(const std::string&, std::vector<kit::FindEntry>*) override { return false; }

  private:
    class Stream : public kit::ArchiveStream {
      public:
        Stream(CountingFiles& files, std::string path,
               std::shared_ptr<const std::vector<uint8_t>> bytes)
            : files_(files), path_(std::move(path)), bytes_(std::move(bytes)) {}
        int64_t Read(void* buffer, int64_t size) override {
            const int64_t count = std::clamp<int64_t>(Size() - at_, 0, std::max<int64_t>(size, 0));
            std::copy_n(bytes_->begin() + at_, count, static_cast<uint8_t*>(buffer));
            at_ += count;
            const std::lock_guard lock(files_.mutex_);
            files_.counts_[path_].bytes_read += uint64_t(count);
            return count;
        }
        bool Seek(int64_t offset, kit::SeekOrigin origin) override {
            const int64_t from = origin == kit::SeekOrigin::kBegin     ? 0
                                 : origin == kit::SeekOrigin::kCurrent ? at_
                                                                       : Size();
            at_ = std::clamp<int64_t>(from + offset, 0, Size());
            return true;
        }
        int64_t Tell() const override { return at_; }
        bool AtEnd() const override { return at_ >= Size(); }
        int64_t Size() const override { return int64_t(bytes_->size()); }

      private:
        CountingFiles& files_;
        std::string path_;
        std::shared_ptr<const std::vector<uint8_t>> bytes_;
        int64_t at_ = 0;
    };

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> files_;
    std::map<std::string, Counts> counts_;
};

}  // namespace test_support
