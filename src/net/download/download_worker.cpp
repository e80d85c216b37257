#include <algorithm>
#include <chrono>
#include <new>

#include "core/errors/notice_line.h"
#include "net/download/atomic_file.h"
#include "net/download/body_sink.h"
#include "net/download/download_job.h"
#include "net/zip/extract_zip.h"

namespace {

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

// The transfer's status: 1 when delivered, 255 when the destination refused it, -1 when it failed.
int32_t Transfer(DownloadTransfer& transfer) {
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
    return status;
}

}  // namespace

void DownloadWorker(DownloadTransfer& transfer) {
    int32_t status = -1;
    try {
        status = Transfer(transfer);
    } catch (const std::bad_alloc&) {
        // Memory ran out on the worker's thread (a body kept in memory, say): the download fails
        // as one broken off does, instead of an exception leaving the thread and aborting the
        // process. Said without asking for memory: it may still be gone.
        SayLineWithoutMemory("ダウンロード中にメモリが不足しました。ダウンロードは失敗します",
                             "memory ran out during a download; the download fails");
    }
    if (status != 1) transfer.body_text.clear();
    transfer.status.store(status);
    transfer.ended.store(true, std::memory_order_release);
}
