// The HTTP module's only exported symbol: the table of its transfer's calls, as plain C calls
// (kit/http/http_module_api.h), performed with libcurl. No exception leaves the module: a
// transfer that runs out of memory fails.

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include "kit/http/http_module_api.h"

namespace {

// The folder of hashed certificates that the system's store also keeps; named when a further
// authority file takes the bundle's place, so the system's authorities stay trusted.
constexpr const char* kSystemCertificateFolder = "/etc/ssl/certs";

// Runs curl_global_init at most once per process, however many threads create transfers or check
// addresses at the same time; Create and IsHttpAddress both call it before using libcurl.
void InitCurlOnce() {
    // libcurl's global set-up is process-wide by nature and holds no game state.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Turns down other schemes with the cheap prefix test first, then has libcurl's URL parser split
// the address and requires a non-empty host; a parser refusal, a missing host or a handle that
// cannot be made all give 0.
int IsHttpAddress(const char* url) {
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return 0;
    InitCurlOnce();
    CURLU* parts = curl_url();
    if (parts == nullptr) return 0;
    bool ok = curl_url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK;
    if (ok) {
        char* host = nullptr;
        ok = curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK && host != nullptr &&
             host[0] != '\0';
        curl_free(host);
    }
    curl_url_cleanup(parts);
    return ok ? 1 : 0;
}

// Copies at most 255 characters and ends the buffer with a NUL, so a long libcurl message is cut
// to fit the field; "%s" keeps any percent signs in `text` from being read as a format.
void SetError(PeltaHttpResult* result, const char* text) {
    std::snprintf(result->error, sizeof result->error, "%s", text);
}

}  // namespace

struct PeltaHttpTransfer {
    // Made once in Create and kept across Performs; when curl_multi_init failed it stays null, and
    // Perform reports failure.
    CURLM* multi = nullptr;
    // Set by Cancel from any thread and never cleared, so every Perform after a cancel ends at
    // once as cancelled.
    std::atomic<bool> cancelled{false};
    // Perform's own data, touched by the performing thread only.
    const PeltaHttpSink* sink = nullptr;
    CURL* easy = nullptr;
    // Reset by the exported Perform before each run, so each run gives its sink one OnResponse.
    bool response_given = false;
    bool sink_refused = false;
    PeltaHttpResult* result = nullptr;
    // When bytes last arrived (or the transfer started), for the idle timeout.
    std::chrono::steady_clock::time_point last_activity;
    // Bytes received plus bytes sent at the last progress call; only a change in this sum counts
    // as activity.
    curl_off_t last_received = 0;

    // Reads the final status and announced length (-1 when none) from the easy handle, stores both
    // in the result and passes them to the sink. A refusal is remembered, so the outcome becomes
    // REFUSED_BY_SINK although libcurl only sees a failed write.
    bool GiveResponse() {
        response_given = true;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        result->status = status;
        result->content_length = length;
        if (sink->on_response(sink->user, status, length) == 0) sink_refused = true;
        return !sink_refused;
    }

    // libcurl's write callback: returning anything other than `total` makes libcurl end the
    // transfer with a write error, which is how a cancel or a refusing sink stops it mid-body. The
    // response is given just before the first data, so OnResponse precedes every OnData.
    static size_t Write(char* bytes, size_t size, size_t count, void* user) {
        PeltaHttpTransfer& self = *static_cast<PeltaHttpTransfer*>(user);
        const size_t total = size * count;
        if (self.cancelled.load(std::memory_order_relaxed)) return 0;
        if (!self.response_given && !self.GiveResponse()) return 0;
        if (self.sink->on_data(self.sink->user, bytes, total) == 0) {
            self.sink_refused = true;
            return 0;
        }
        self.result->bytes_received += int64_t(total);
        return total;
    }

    // Called by libcurl even while no bytes move: last_activity is refreshed only when the counts
    // change, and returning nonzero aborts the transfer once a cancel is seen.
    static int Progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
        PeltaHttpTransfer& self = *static_cast<PeltaHttpTransfer*>(user);
        if (received + sent != self.last_received) {
            self.last_received = received + sent;
            self.last_activity = std::chrono::steady_clock::now();
        }
        return self.cancelled.load(std::memory_order_relaxed) ? 1 : 0;
    }

    void Perform(const PeltaHttpRequest& request);
};

void PeltaHttpTransfer::Perform(const PeltaHttpRequest& request) {
    if (IsHttpAddress(request.url) == 0) {
        result->outcome = PELTA_HTTP_BAD_ADDRESS;
        return;
    }
    // A transfer that is already cancelled never starts; a null multi handle means no transfer can
    // run.
    if (multi == nullptr || cancelled.load()) {
        result->outcome = multi == nullptr ? PELTA_HTTP_FAILED : PELTA_HTTP_CANCELLED;
        return;
    }
    easy = curl_easy_init();
    // The outcome stays FAILED, as the exported Perform set it.
    if (easy == nullptr) return;
    curl_slist* headers = nullptr;

    curl_easy_setopt(easy, CURLOPT_URL, request.url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // libcurl reads a negative count as no limit; clamped to 0, a negative request allows no
    // redirect.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(std::max(0, request.max_redirects)));
    // Keeps libcurl from installing signal handlers, which act on the whole process rather than on
    // this thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Larger reads mean fewer calls into the sink (and writes to its file) per megabyte.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, request.agent);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request.extra_ca_file[0] != '\0') {
        curl_easy_setopt(easy, CURLOPT_CAINFO, request.extra_ca_file);
        curl_easy_setopt(easy, CURLOPT_CAPATH, kSystemCertificateFolder);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.connect_timeout_ms));
    switch (request.proxy_mode) {
        case PELTA_HTTP_PROXY_DIRECT:
            // An empty proxy string makes libcurl use no proxy, even one set in the environment;
            // System leaves the option unset, so libcurl reads the usual environment variables.
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            break;
        case PELTA_HTTP_PROXY_NAMED:
            curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy);
            break;
        default:
            break;
    }
    if (request.post != 0) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // With an explicit size, exactly post_body_size bytes are sent, NUL bytes included;
        // libcurl keeps the pointer rather than a copy, and the request outlives this call.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.post_body);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.post_body_size));
        headers = curl_slist_append(headers,
                                    (std::string("Content-Type: ") + request.content_type).c_str());
        // The body goes at once; no round trip asking whether the server wants it.
        headers = curl_slist_append(headers, "Expect:");
    }
    // Null when not posting; the list is freed only after the transfer has ended.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &PeltaHttpTransfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Progress callbacks are off by default; turning them on lets Progress track activity and
    // abort on cancel.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &PeltaHttpTransfer::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);

    CURLcode code = CURLE_OK;
    bool finished = false;
    bool idle = false;
    // The idle clock starts now, so a server that never answers is left: with idle_timeout_s 30
    // and no byte, the first loop pass after 30 s breaks out as idle.
    last_activity = std::chrono::steady_clock::now();
    last_received = 0;
    const auto idle_limit = std::chrono::seconds(request.idle_timeout_s);
    curl_multi_add_handle(multi, easy);
    // Each pass checks idleness, drives libcurl, drains finished messages, then waits in
    // curl_multi_poll for at most 200 ms.
    while (!cancelled.load()) {
        if (std::chrono::steady_clock::now() - last_activity > idle_limit) {
            idle = true;
            break;
        }
        int running = 0;
        // A failure of the multi handle counts as a finished transfer with a generic error, which
        // falls into the FAILED branch below.
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            finished = true;
            break;
        }
        int queued = 0;
        // Every queued message is read so none is left over for a later Perform on the same multi
        // handle; only this easy handle's DONE ends the loop.
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                code = message->data.result;
                finished = true;
            }
        }
        // running at 0 without this handle's DONE message leaves finished false, which is reported
        // as FAILED.
        if (finished || running == 0) break;
        // Cancel wakes this wait at once; the idle limit is checked a few times a second.
        curl_multi_poll(multi, nullptr, 0, 200, nullptr);
    }
    // The easy handle leaves the multi handle before it is cleaned up below.
    curl_multi_remove_handle(multi, easy);

    long status = 0;
    // Read after the loop, so a cancelled or timed-out transfer still reports the last status
    // received, 0 when none.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    result->status = status;
    // A cancel wins unless the transfer had already finished well, so a Cancel racing a completed
    // download keeps COMPLETE. A refusing sink wins over the write error libcurl reports for it,
    // and libcurl's own timeout (the connect limit) maps to TIMED_OUT like the idle limit.
    if (cancelled.load() && (!finished || code != CURLE_OK)) {
        result->outcome = PELTA_HTTP_CANCELLED;
    } else if (idle) {
        result->outcome = PELTA_HTTP_TIMED_OUT;
    } else if (!finished) {
        result->outcome = PELTA_HTTP_FAILED;
    } else if (code == CURLE_OK) {
        // An empty body never reaches Write, so the sink gets its OnResponse here, at the end.
        if (!response_given) GiveResponse();
        result->outcome = sink_refused ? PELTA_HTTP_REFUSED_BY_SINK : PELTA_HTTP_COMPLETE;
    } else if (sink_refused) {
        result->outcome = PELTA_HTTP_REFUSED_BY_SINK;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result->outcome = PELTA_HTTP_TIMED_OUT;
    } else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
        result->outcome = PELTA_HTTP_BAD_ADDRESS;
    } else {
        result->outcome = PELTA_HTTP_FAILED;
    }
    // Only libcurl failures get a message; an idle timeout, or a run that ended unfinished, keeps
    // code at CURLE_OK and the error empty.
    if (code != CURLE_OK) SetError(result, curl_easy_strerror(code));

    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    easy = nullptr;
}

namespace {

// Returns null only when the object cannot be allocated; after a failed curl_multi_init, the
// transfer still exists but its Performs fail.
PeltaHttpTransfer* Create() {
    InitCurlOnce();
    auto* transfer = new (std::nothrow) PeltaHttpTransfer;
    if (transfer != nullptr) transfer->multi = curl_multi_init();
    return transfer;
}

void Destroy(PeltaHttpTransfer* transfer) {
    if (transfer->multi != nullptr) curl_multi_cleanup(transfer->multi);
    delete transfer;
}

// The result is reset to FAILED with no length first, so every early return reports failure. The
// transfer is pointed at this call's sink and result for the callbacks, and both are cleared again
// at the end.
void Perform(PeltaHttpTransfer* transfer, const PeltaHttpRequest* request,
             const PeltaHttpSink* sink, PeltaHttpResult* result) {
    *result = PeltaHttpResult{};
    result->outcome = PELTA_HTTP_FAILED;
    result->content_length = -1;
    transfer->sink = sink;
    transfer->result = result;
    transfer->response_given = false;
    transfer->sink_refused = false;
    try {
        transfer->Perform(*request);
    } catch (const std::bad_alloc&) {
        // After a bad_alloc the easy handle is taken off the multi handle and freed, so the next
        // Perform starts with none.
        if (transfer->easy != nullptr) {
            curl_multi_remove_handle(transfer->multi, transfer->easy);
            curl_easy_cleanup(transfer->easy);
            transfer->easy = nullptr;
        }
        result->outcome = PELTA_HTTP_FAILED;
        SetError(result, "out of memory");
    }
    transfer->sink = nullptr;
    transfer->result = nullptr;
}

// Callable from any thread: the flag is atomic, and curl_multi_wakeup ends a curl_multi_poll wait
// at once instead of after up to 200 ms.
void Cancel(PeltaHttpTransfer* transfer) {
    transfer->cancelled.store(true);
    if (transfer->multi != nullptr) curl_multi_wakeup(transfer->multi);
}

// Filled by position, so the order must follow the fields of PeltaHttpModuleFunctions.
constexpr PeltaHttpModuleFunctions kFunctions{
    PELTA_HTTP_MODULE_VERSION, Create, Destroy, Perform, Cancel, IsHttpAddress,
};

}  // namespace

// Hands out the table only for the exact version asked for; any other version gets null.
extern "C" __attribute__((visibility("default"))) const PeltaHttpModuleFunctions*
pelta_http_module_functions(uint32_t version) {
    return version == PELTA_HTTP_MODULE_VERSION ? &kFunctions : nullptr;
}

// The kit looks the entry up by this name and calls it through this type.
static_assert(std::string_view(PELTA_HTTP_MODULE_ENTRY) == "pelta_http_module_functions");
// Binding the entry to PeltaHttpModuleEntry makes the build fail if its signature differs from the
// type the kit calls it through.
[[maybe_unused]] static constexpr PeltaHttpModuleEntry kEntryHasItsType =
    pelta_http_module_functions;
