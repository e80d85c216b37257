#include <algorithm>
#include <chrono>

#include "net/download/atomic_file.h"
#include "net/download/download_job.h"
#include "net/zip/extract_zip.h"

namespace {

// The length the progress shows while the server announced none.
constexpr int32_t kUnknownLength = 100'000'000;

// Receives the body: into the temporary file beside the destination, and into memory for a
// string variable, and keeps the progress numbers.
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
        transfer_.total_bytes.store(length < 0 ? kUnknownLength : int32_t(length));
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
        if (total != kUnknownLength) {
            transfer_.remaining_seconds.store((total - read) / std::max(1, rate));
        }
    }

    DownloadTransfer& transfer_;
    AtomicFile* file_;
    std::chrono::steady_clock::time_point start_;
    int64_t bytes_ = 0;
    bool text_ended_ = false;
};

// Where the body is kept until it is delivered: beside the file, or inside the folder that an
// archive unpacks into.
std::string TemporaryTarget(const DownloadTransfer& transfer) {
    if (!transfer.unpack) return transfer.destination;
    std::string folder = transfer.destination;
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + ".download.zip";
}

int32_t Deliver(DownloadTransfer& transfer, AtomicFile& file) {
    if (transfer.unpack) {
        if (!file.Close()) return -1;
        ZipExtractOptions options;
        options.name_code_page = transfer.name_code_page;
        options.cancel = &transfer.cancelled;
        const ZipExtractResult result =
            ExtractZipToFolder(file.temp_path(), transfer.destination, options);
        file.Discard();
        // An archive that cannot be opened is a delivered download that holds nothing to
        // unpack; one over the bounds, or broken off, did not arrive.
        return result == ZipExtractResult::Done || result == ZipExtractResult::CannotOpen ? 1 : -1;
    }
    if (!file.Commit()) {
        transfer.error = DownloadError::Destination;
        transfer.error_path = transfer.destination;
        return 255;
    }
    return 1;
}

}  // namespace

void DownloadWorker(DownloadTransfer& transfer) {
    AtomicFile file;
    const bool to_file = !transfer.memory_only;
    int32_t status = -1;
    if (transfer.unpack) CreatePathDirectories(TemporaryTarget(transfer));
    if (!kit::IsHttpAddress(transfer.request.url)) {
        status = -1;
    } else if (to_file && !file.Create(TemporaryTarget(transfer))) {
        transfer.error = DownloadError::TempFile;
        transfer.error_path = TemporaryTarget(transfer) + "_tmp";
    } else {
        BodySink sink(transfer, to_file ? &file : nullptr);
        const kit::HttpResult result = transfer.transfer.Perform(transfer.request, sink);
        if (result.outcome == kit::HttpOutcome::Complete && !transfer.cancelled.load()) {
            status = to_file ? Deliver(transfer, file) : 1;
        }
    }
    if (status != 1) transfer.body_text.clear();
    transfer.status.store(status);
    transfer.ended.store(true, std::memory_order_release);
}
