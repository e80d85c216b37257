#pragma once

// The one download the runtime runs at a time. The job record lives with the game's records and
// belongs to the game thread; the transfer itself runs on the download worker, the runtime's
// one thread of its own, which shares only a DownloadTransfer with the game: the request, fixed
// before the thread starts, progress numbers it publishes as atomics, and results it writes
// before it marks the transfer ended. The game reads them once per frame (PollDownload).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "kit/http/http_transfer.h"

// What the worker could not do, for the message the game shows when the job ends.
enum class DownloadError {
    None,
    TempFile,     // no temporary file could be created (path: its name)
    Destination,  // the received file could not be put in place (path: the destination)
};

// Limits of a transfer.
struct DownloadLimits {
    // A body that goes to a string variable is kept in memory up to this size.
    size_t text_bytes = size_t(8) << 20;
    // The progress values are 32-bit: a longer file body fails.
    int64_t file_bytes = INT32_MAX - 10;
};

struct DownloadTransfer {
    // --- the request, fixed before the worker starts
    kit::HttpRequest request;
    bool memory_only = false;
    bool keep_text = false;    // the body also goes to a string variable
    bool unpack = false;       // the body is a zip archive to unpack into destination_folder
    std::string destination;   // the file to write, or the folder to unpack into
    int name_code_page = 932;  // of zip entry names that are not UTF-8
    DownloadLimits limits;

    // --- progress, written by the worker
    std::atomic<int32_t> bytes_read{0};
    std::atomic<int32_t> total_bytes{0};  // 100000000 while no length was announced
    std::atomic<int32_t> bytes_per_second{0};
    std::atomic<int32_t> elapsed_seconds{0};
    std::atomic<int32_t> remaining_seconds{0};
    std::atomic<int32_t> status{0};        // 0 running, then -1, 1 or 255
    std::atomic<int32_t> http_status{-1};  // -1 until a status arrived
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};

    // --- results, written by the worker before `ended`
    DownloadError error = DownloadError::None;
    std::string error_path;
    std::string body_text;  // up to the body's first zero byte, when keep_text
    kit::HttpTransfer transfer;

    void Cancel() {
        cancelled.store(true);
        transfer.Cancel();
    }
};

// The worker thread with its transfer. Dropping it stops the transfer and waits for the thread,
// so the worker never outlives what it uses.
class DownloadWorkerThread {
  public:
    explicit DownloadWorkerThread(std::shared_ptr<DownloadTransfer> transfer);
    ~DownloadWorkerThread();
    DownloadWorkerThread(const DownloadWorkerThread&) = delete;
    DownloadWorkerThread& operator=(const DownloadWorkerThread&) = delete;

    DownloadTransfer& transfer() { return *transfer_; }
    // False when no thread could be made for the worker: nothing runs the transfer.
    bool Started() const { return thread_.joinable(); }
    // Stops the transfer and waits until the worker has returned.
    void StopAndJoin();

  private:
    std::shared_ptr<DownloadTransfer> transfer_;
    std::thread thread_;
};

struct DownloadJob {
    int32_t Busy = 0;
    int32_t Post = 0;
    std::string FileName;
    int32_t MemoryOnly = 0;
    int32_t Status = -1;
    int32_t BytesRead = 0;
    int32_t TotalBytes = 0;
    int32_t BytesPerSecond = 0;
    int32_t StartTimeMs = 0;
    int32_t ElapsedSeconds = 0;
    int32_t RemainingSeconds = 0;
    int32_t Target = 0;
    std::string DestinationPath;
    std::string Url;
    std::string PostBody;
    int32_t FromCodePage = 0;
    int32_t MapEventId = -1;
    int32_t CommonEventId = -1;
    int32_t MapId = -1;
    // The job's number, from 1: an interpreter that waits for the job holds it in its
    // WaitingForDownload, so a wait for an earlier job is never taken for a later one.
    int32_t Number = 0;
    std::string ErrorText1;
    std::string ErrorText2;
    std::string ErrorText3;
    std::unique_ptr<DownloadWorkerThread> Worker;
};

// The worker's body: performs the transfer described by `transfer` and delivers the result.
void DownloadWorker(DownloadTransfer& transfer);
