#pragma once

// The download worker's receiver of a body: into the temporary file beside the destination, and
// into memory for a string variable (up to the body's first zero byte and the text bound), with
// the progress numbers the game publishes. Refuses an answer other than 200 and a body over the
// bounds.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "kit/http/http_transfer.h"
#include "net/download/atomic_file.h"
#include "net/download/download_job.h"

// The length the progress shows while the server announced none.
inline constexpr int32_t kUnknownDownloadLength = 100'000'000;

class BodySink final : public kit::HttpSink {
  public:
    BodySink(DownloadTransfer& transfer, AtomicFile* file)
        : transfer_(transfer), file_(file), start_(std::chrono::steady_clock::now()) {}

    bool OnResponse(long status, int64_t length) override {
        transfer_.http_status.store(int32_t(status));
        if (status != 200) return false;
        const int64_t limit = transfer_.memory_only ? int64_t(transfer_.limits.text_bytes)
                                                    : transfer_.limits.file_bytes;
        if (length > limit) return false;
        transfer_.total_bytes.store(length < 0 ? kUnknownDownloadLength : int32_t(length));
        transfer_.bytes_read.store(0);
        bytes_ = 0;
        return true;
    }

    bool OnData(const char* bytes, size_t count) override {
        bytes_ += int64_t(count);
        const int64_t limit = transfer_.memory_only ? int64_t(transfer_.limits.text_bytes)
                                                    : transfer_.limits.file_bytes;
        if (bytes_ > limit) return false;
        if (file_ != nullptr && !file_->Write(bytes, count)) return false;
        if (transfer_.keep_text && !text_ended_) KeepText(bytes, count);
        Publish();
        return true;
    }

  private:
    // The text ends at the body's first zero byte; beyond the bound it is cut.
    void KeepText(const char* bytes, size_t count) {
        std::string& text = transfer_.body_text;
        const char* zero = std::find(bytes, bytes + count, '\0');
        if (zero != bytes + count) {
            count = size_t(zero - bytes);
            text_ended_ = true;
        }
        count = std::min(count, transfer_.limits.text_bytes -
                                    std::min(transfer_.limits.text_bytes, text.size()));
        text.append(bytes, count);
    }

    void Publish() {
        const auto now = std::chrono::steady_clock::now();
        const int64_t ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count();
        const int32_t read = int32_t(bytes_);
        const int32_t elapsed = int32_t(ms / 1000);
        const int32_t rate = read / std::max(1, elapsed);
        transfer_.bytes_read.store(read);
        transfer_.elapsed_seconds.store(elapsed);
        transfer_.bytes_per_second.store(rate);
        const int32_t total = transfer_.total_bytes.load();
        if (total != kUnknownDownloadLength) {
            transfer_.remaining_seconds.store((total - read) / std::max(1, rate));
        }
    }

    DownloadTransfer& transfer_;
    AtomicFile* file_;
    std::chrono::steady_clock::time_point start_;
    int64_t bytes_ = 0;
    bool text_ended_ = false;
};
