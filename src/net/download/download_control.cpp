// The game thread's side of the download: taking a request, watching the worker once per frame,
// finishing and cancelling the job.

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/text/text_encoding.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/variable_store.h"
#include "kit/files/host_files.h"
#include "kit/files/path_resolver.h"
#include "kit/system/clock.h"
#include "kit/system/code_page.h"
#include "kit/system/thread_start.h"
#include "messages/message_dictionary.h"
#include "net/download/download_request.h"
#include "net/services/download_services.h"
#include "net/zip/extract_zip.h"

namespace {

// The agent name every request gives.
constexpr const char* kAgentName = "ZORV RPG EDITOR";
// A file name is at most this long.
constexpr size_t kMaxFileName = 2559;
// The worker publishes this as its total while the server announced no length. Publish shows it as
// -1.
constexpr int32_t kUnknownLength = 100'000'000;

DownloadJob& Job() {
    return Game().Part<DownloadJob>();
}

// Ends a job: shows line 1 to 3 when line 1 or 2 holds a text, stops the worker and marks the
// job failed.
void FinishDownload(const std::string& line1 = {}, const std::string& line2 = {},
                    const std::string& line3 = {}) {
    DownloadJob& job = Job();
    if (!line1.empty() || !line2.empty()) ShowErrorScreen(true, line1, line2, line3);
    // Dropping the worker cancels a running transfer and joins its thread before the job's fields
    // are changed.
    job.Worker.reset();
    // The -1 numbers become the published progress, and clearing Busy frees the job for the next
    // StartDownload.
    job.BytesRead = -1;
    job.TotalBytes = -1;
    job.Status = -1;
    job.Busy = 0;
}

kit::HttpRequest BuildHttpRequest(const DownloadJob& job) {
    const GameState& game = Game();
    const DownloadSettings& settings = GameDownloadSettings();
    kit::HttpRequest request;
    request.url = job.Url;
    request.agent = kAgentName;
    request.post = job.Post != 0;
    if (request.post) {
        PostData data = ParsePostText(job.PostBody);
        request.post_body = std::move(data.body);
        request.content_type = std::move(data.content_type);
    }
    // "NO" connects directly and an empty setting uses the system proxy. Any other value names the
    // proxy, with ":port" appended when a port is set.
    if (game.ini.Proxy == "NO") {
        request.proxy_mode = kit::HttpProxyMode::Direct;
    } else if (game.ini.Proxy.empty()) {
        request.proxy_mode = kit::HttpProxyMode::System;
    } else {
        request.proxy_mode = kit::HttpProxyMode::Named;
        request.proxy = game.ini.Proxy;
        if (!game.ini.ProxyPort.empty()) request.proxy += ":" + game.ini.ProxyPort;
    }
    request.extra_ca_file = settings.ExtraCaFile;
    request.connect_timeout_ms = settings.ConnectTimeoutMs;
    request.idle_timeout_s = settings.IdleTimeoutSeconds;
    return request;
}

// Creates the folders of `path` below the program folder: every part that a separator ends.
void CreateRequestedFolders(const std::string& program_folder, const std::string& path) {
    // Only prefixes that end at a separator are created. For "a/b\\c.txt" the calls get "a/" and
    // then "a/b\\", and "c.txt" is left to the download.
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '/' || path[i] == '\\') {
            kit::MakeFolder(DestinationPath(program_folder, path.substr(0, i + 1)));
        }
    }
}

// The received text as the string variable gets it: converted from the game's code page when
// asked, and expanded as a message of the event that started the download.
std::string ReceivedText(const DownloadJob& job, const std::string& body) {
    // Conversion uses the current locale's code page, and only when the request asked for it.
    // Otherwise the body's bytes are taken as they are.
    std::string text = job.FromCodePage != 0 ? CodePageToUtf8(CurrentLocaleName(), body) : body;
    return ExpandMessageText(std::move(text), job.MapEventId, job.CommonEventId, job.MapId);
}

// The values system values 43 to 48 read, from the job's numbers.
void Publish(const DownloadJob& job) {
    // The slots are bytes read, total (-1 when unknown), rate, elapsed, remaining and status. Slot
    // 5 is the status that CancelDownload sets directly.
    Game().control.DownloadProgress = {
        job.BytesRead,        job.TotalBytes == kUnknownLength ? -1 : job.TotalBytes,
        job.BytesPerSecond,   job.ElapsedSeconds,
        job.RemainingSeconds, job.Status};
}

void CopyProgress(DownloadJob& job, DownloadTransfer& transfer) {
    job.BytesRead = transfer.bytes_read.load();
    job.TotalBytes = transfer.total_bytes.load();
    job.BytesPerSecond = transfer.bytes_per_second.load();
    job.ElapsedSeconds = transfer.elapsed_seconds.load();
    job.RemainingSeconds = transfer.remaining_seconds.load();
    job.Status = transfer.status.load();
    // http_status stays -1 until an answer arrives, so LastHttpStatus keeps the previous job's
    // value until then.
    const int32_t http_status = transfer.http_status.load();
    if (http_status >= 0) Game().control.LastHttpStatus = http_status;
}

// The worker has ended: the job ends the way the worker left it.
void EndJob(DownloadJob& job) {
    // EndJob runs only after StopAndJoin, so the worker has finished writing the plain, non-atomic
    // results read here.
    DownloadTransfer& transfer = job.Worker->transfer();
    const std::string folder = transfer.unpack ? transfer.destination : std::string();
    switch (transfer.error) {
        case DownloadError::TempFile:
            job.ErrorText1 =
                LookupMessageText("ネット接続エラー：一時ファイルが作成できませんでした");
            job.ErrorText2 = transfer.error_path;
            break;
        case DownloadError::Destination:
            job.ErrorText1 =
                "[ダウンロード] "
                "ファイルがダウンロードできませんでした。以下のファイルが読み取り専用"
                "になっていないかご確認下さい。";
            job.ErrorText2 = transfer.error_path;
            break;
        case DownloadError::None:
            break;
    }
    // The body is moved out before the worker is dropped, because dropping it can release the
    // transfer that holds the body.
    const std::string body = std::move(transfer.body_text);
    // New files appeared below the program folder.
    kit::ForgetAllFolderListings();
    if (job.Status == -1) {
        FinishDownload(job.ErrorText1, job.ErrorText2, job.ErrorText3);
        return;
    }
    job.Worker.reset();
    // Only a successful job (status 1) with a string-variable target (above 0) stores the received
    // text.
    if (job.Status == 1 && job.Target > 0) {
        GameVariables().StoreStringVariable(job.Target, nullptr, ReceivedText(job, body));
    }
    // Status 255 shows the error texts but keeps status 255, not -1.
    if (job.Status == 255) ShowErrorScreen(true, job.ErrorText1, job.ErrorText2, "");
    job.Busy = 0;
}

}  // namespace

DownloadWorkerThread::DownloadWorkerThread(std::shared_ptr<DownloadTransfer> transfer)
    : transfer_(std::move(transfer)) {
    // The thread holds its own shared copy of the transfer, so the transfer lives as long as the
    // worker body does.
    kit::StartThread(thread_, [shared = transfer_] { DownloadWorker(*shared); });
}

DownloadWorkerThread::~DownloadWorkerThread() {
    StopAndJoin();
}

void DownloadWorkerThread::StopAndJoin() {
    // A thread never started or already joined is skipped, so PollDownload followed by the
    // destructor joins only once.
    if (!thread_.joinable()) return;
    // Only a worker that has not ended is cancelled, and an ended one is simply joined.
    if (!transfer_->ended.load()) transfer_->Cancel();
    thread_.join();
}

bool StartDownload(const DownloadRequest& request, int32_t* wait_flag) {
    GameState& game = Game();
    DownloadJob& job = Job();
    // While a job is busy the request is refused and the running job is left as it is.
    if (job.Busy != 0) return false;
    job.Busy = 1;
    // The number wraps from INT32_MAX back to 1, so it is never 0 or negative. A waiter compares
    // it in IsDownloadRunning.
    job.Number = job.Number == INT32_MAX ? 1 : job.Number + 1;
    if (wait_flag != nullptr) *wait_flag = job.Number;
    job.MemoryOnly = request.memory_only ? 1 : 0;
    job.Url = request.url;
    job.Post = request.post ? 1 : 0;
    job.PostBody = request.post_text;
    job.FromCodePage = request.from_code_page ? 1 : 0;
    job.MapEventId = request.map_event_id;
    job.CommonEventId = request.common_event_id;
    job.MapId = request.map_id;

    const std::string& path = request.path;
    // A path holding ':' or ".." ends the job at once. Test play shows why and where, while a
    // normal run fails silently. The request still counts as taken, so the result is true.
    if (path.find(':') != std::string::npos || path.find("..") != std::string::npos) {
        if (game.globals.TestPlayFlag != 0) {
            FinishDownload(
                LookupMessageText("[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)"
                                  "が行われています。"),
                LookupMessageText("エラー：ゲームフォルダ外部にはファイル出力/読込は"
                                  "できません([./]も使えません)"),
                FormatProcessingLocation());
        } else {
            FinishDownload();
        }
        return true;
    }
    const std::string file_name = FileNameFromUrl(request.url);
    // A URL whose file name is empty or longer than kMaxFileName ends the job with the URL shown.
    if (file_name.empty() || file_name.size() > kMaxFileName) {
        FinishDownload(LookupMessageText("URLにファイル名が指定されていません"),
                       FormatMessageText("URL : %s", {request.url}));
        return true;
    }
    job.FileName = file_name;
    const std::string& program_folder = game.globals.ProgramFolder;
    CreateRequestedFolders(program_folder, path);
    job.DestinationPath = DestinationPath(program_folder, path);
    job.Target = request.target;

    job.StartTimeMs = int32_t(kit::Milliseconds());
    job.BytesPerSecond = 0;
    job.Status = 0;
    job.ErrorText1.clear();
    job.ErrorText2.clear();
    job.ErrorText3.clear();

    auto transfer = std::make_shared<DownloadTransfer>();
    transfer->request = BuildHttpRequest(job);
    transfer->memory_only = job.MemoryOnly != 0;
    transfer->keep_text = job.Target > 0;
    // Targets -5 and -2 unpack the body as a zip into the destination folder, unless the body
    // stays in memory.
    transfer->unpack = !transfer->memory_only && (job.Target == -5 || job.Target == -2);
    std::string destination = job.DestinationPath;
    // A destination naming a folder gets the URL's file name appended, except when unpacking,
    // which needs the folder itself.
    if (!transfer->unpack && NamesFolder(destination)) destination += job.FileName;
    transfer->destination = kit::ResolvePath(destination);
    transfer->name_code_page = kit::ResolveCodePage(CodePageOfLocaleName(CurrentLocaleName()));
    transfer->limits = GameDownloadSettings().Limits;
    // The worker starts from the job's current numbers, which may still be -1 from a previous
    // FinishDownload.
    transfer->bytes_read.store(job.BytesRead);
    transfer->total_bytes.store(job.TotalBytes);
    transfer->elapsed_seconds.store(job.ElapsedSeconds);
    transfer->remaining_seconds.store(job.RemainingSeconds);
    job.Worker = std::make_unique<DownloadWorkerThread>(std::move(transfer));
    if (!job.Worker->Started()) {
        // The job ends as failed, as without a connection, instead of staying taken.
        kit::ReportNoThread(kit::WithoutThread::kDownloadFails);
        FinishDownload();
    }
    return true;
}

bool IsDownloadRunning(int32_t job_number) {
    const DownloadJob& job = Job();
    // The job number must match as well, so a waiter for an earlier job sees it as finished once a
    // later job has started.
    return job.Busy != 0 && job_number == job.Number;
}

void PollDownload() {
    DownloadJob& job = Job();
    // Read before the numbers, so that an ended worker's final numbers are the ones copied.
    const bool ended = job.Worker && job.Worker->transfer().ended.load(std::memory_order_acquire);
    if (job.Worker) CopyProgress(job, job.Worker->transfer());
    Publish(job);
    // Progress is published every frame, even when idle, so the last numbers stay readable after
    // the job ends.
    if (job.Busy == 0) return;
    if (job.Worker && !ended) return;
    // A busy job without a worker ends as failed.
    if (!job.Worker) {
        FinishDownload();
        return;
    }
    // Joining first ensures the worker is done before EndJob reads its results.
    job.Worker->StopAndJoin();
    EndJob(job);
}

void CancelDownload() {
    DownloadJob& job = Job();
    if (job.Worker && !job.Worker->transfer().ended.load()) {
        job.Worker->StopAndJoin();
        FinishDownload();
        // FinishDownload changed only the job, so the published status slot is set to -1 here,
        // without waiting for the next Publish.
        Game().control.DownloadProgress[5] = -1;
    }
}
