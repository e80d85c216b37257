#include "kit/http/http_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

namespace kit {

namespace {

// The folder of hashed certificates that the system's store also keeps; named when a further
// authority file takes the bundle's place, so the system's authorities stay trusted.
constexpr const char* kSystemCertificateFolder = "/etc/ssl/certs";

void InitCurlOnce() {
    // libcurl's global set-up is process-wide by nature and holds no game state.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

struct HttpTransfer::State {
    CURLM* multi = nullptr;
    std::atomic<bool> cancelled{false};
    // Perform's own data, touched by the performing thread only.
    HttpSink* sink = nullptr;
    CURL* easy = nullptr;
    bool response_given = false;
    bool sink_refused = false;
    HttpResult result;
    // When bytes last arrived (or the transfer started), for the idle timeout.
    std::chrono::steady_clock::time_point last_activity;
    curl_off_t last_received = 0;

    bool GiveResponse() {
        response_given = true;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        result.status = status;
        result.content_length = length;
        if (!sink->OnResponse(status, length)) sink_refused = true;
        return !sink_refused;
    }

    static size_t Write(char* bytes, size_t size, size_t count, void* user) {
        State& self = *static_cast<State*>(user);
        const size_t total = size * count;
        if (self.cancelled.load(std::memory_order_relaxed)) return 0;
        if (!self.response_given && !self.GiveResponse()) return 0;
        if (!self.sink->OnData(bytes, total)) {
            self.sink_refused = true;
            return 0;
        }
        self.result.bytes_received += int64_t(total);
        return total;
    }

    static int Progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
        State& self = *static_cast<State*>(user);
        if (received + sent != self.last_received) {
            self.last_received = received + sent;
            self.last_activity = std::chrono::steady_clock::now();
        }
        return self.cancelled.load(std::memory_order_relaxed) ? 1 : 0;
    }
};

HttpTransfer::HttpTransfer() : state_(std::make_unique<State>()) {
    InitCurlOnce();
    state_->multi = curl_multi_init();
}

HttpTransfer::~HttpTransfer() {
    if (state_->multi != nullptr) curl_multi_cleanup(state_->multi);
}

void HttpTransfer::Cancel() {
    state_->cancelled.store(true);
    if (state_->multi != nullptr) curl_multi_wakeup(state_->multi);
}

bool IsHttpAddress(const std::string& url) {
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return false;
    InitCurlOnce();
    CURLU* parts = curl_url();
    if (parts == nullptr) return false;
    bool ok = curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    if (ok) {
        char* host = nullptr;
        ok = curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK && host != nullptr &&
             host[0] != '\0';
        curl_free(host);
    }
    curl_url_cleanup(parts);
    return ok;
}

HttpResult HttpTransfer::Perform(const HttpRequest& request, HttpSink& sink) {
    State& s = *state_;
    s.result = HttpResult{};
    s.sink = &sink;
    s.response_given = false;
    s.sink_refused = false;
    if (!IsHttpAddress(request.url)) {
        s.result.outcome = HttpOutcome::BadAddress;
        return s.result;
    }
    if (s.multi == nullptr || s.cancelled.load()) {
        s.result.outcome = s.multi == nullptr ? HttpOutcome::Failed : HttpOutcome::Cancelled;
        return s.result;
    }

    CURL* easy = curl_easy_init();
    if (easy == nullptr) return s.result;
    s.easy = easy;
    curl_slist* headers = nullptr;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(std::max(0, request.max_redirects)));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Larger reads mean fewer calls into the sink (and writes to its file) per megabyte.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, request.agent.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.extra_ca_file.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, request.extra_ca_file.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, kSystemCertificateFolder);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.connect_timeout_ms));
    switch (request.proxy_mode) {
        case HttpProxyMode::Direct:
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            break;
        case HttpProxyMode::Named:
            curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy.c_str());
            break;
        case HttpProxyMode::System:
            break;
    }
    if (request.post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.post_body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.post_body.size()));
        headers = curl_slist_append(headers, ("Content-Type: " + request.content_type).c_str());
        // The body goes at once; no round trip asking whether the server wants it.
        headers = curl_slist_append(headers, "Expect:");
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &State::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &State::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &s);

    CURLcode code = CURLE_OK;
    bool finished = false;
    bool idle = false;
    s.last_activity = std::chrono::steady_clock::now();
    s.last_received = 0;
    const auto idle_limit = std::chrono::seconds(request.idle_timeout_s);
    curl_multi_add_handle(s.multi, easy);
    while (!s.cancelled.load()) {
        if (std::chrono::steady_clock::now() - s.last_activity > idle_limit) {
            idle = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(s.multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            finished = true;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(s.multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                code = message->data.result;
                finished = true;
            }
        }
        if (finished || running == 0) break;
        // Cancel() wakes this wait at once; the idle limit is checked a few times a second.
        curl_multi_poll(s.multi, nullptr, 0, 200, nullptr);
    }
    curl_multi_remove_handle(s.multi, easy);

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    s.result.status = status;
    if (s.cancelled.load() && (!finished || code != CURLE_OK)) {
        s.result.outcome = HttpOutcome::Cancelled;
    } else if (idle) {
        s.result.outcome = HttpOutcome::TimedOut;
    } else if (!finished) {
        s.result.outcome = HttpOutcome::Failed;
    } else if (code == CURLE_OK) {
        if (!s.response_given) s.GiveResponse();
        s.result.outcome = s.sink_refused ? HttpOutcome::RefusedBySink : HttpOutcome::Complete;
    } else if (s.sink_refused) {
        s.result.outcome = HttpOutcome::RefusedBySink;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        s.result.outcome = HttpOutcome::TimedOut;
    } else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
        s.result.outcome = HttpOutcome::BadAddress;
    } else {
        s.result.outcome = HttpOutcome::Failed;
    }
    if (code != CURLE_OK) s.result.error = curl_easy_strerror(code);

    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    s.easy = nullptr;
    s.sink = nullptr;
    return s.result;
}

}  // namespace kit
