/*
 * Adapts the kit's C++ HTTP types to the HTTP module's plain C table. Perform loads the module,
 * makes the module's transfer on first use, converts the request and sink into C structs, runs the
 * transfer and maps the C result back. A mutex-guarded State links Perform with Cancel on other
 * threads, so a cancel that comes before the module's transfer exists is kept as a flag and passed
 * on once the transfer is made. IsHttpAddress screens the scheme before asking the module.
 */
#include "kit/http/http_transfer.h"

#include <cctype>
#include <mutex>
#include <new>
#include <string_view>

#include "kit/http/http_module.h"

namespace kit {

namespace {

// Only `text` is lowered, so each prefix passed in must be lower case; a text shorter than the
// prefix never matches.
bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The sink's calls as the module makes them. An exception never crosses the module's C code: a
// sink that throws refuses the transfer.
int OnResponse(void* user, long status, int64_t content_length) {
    try {
        return static_cast<HttpSink*>(user)->OnResponse(status, content_length) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int OnData(void* user, const char* bytes, size_t count) {
    try {
        return static_cast<HttpSink*>(user)->OnData(bytes, count) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Direct and Named map to their own codes; System, and any value outside the enum, falls back to
// PELTA_HTTP_PROXY_SYSTEM.
int32_t ProxyMode(HttpProxyMode mode) {
    switch (mode) {
        case HttpProxyMode::Direct:
            return PELTA_HTTP_PROXY_DIRECT;
        case HttpProxyMode::Named:
            return PELTA_HTTP_PROXY_NAMED;
        case HttpProxyMode::System:
            break;
    }
    return PELTA_HTTP_PROXY_SYSTEM;
}

// PELTA_HTTP_FAILED and any code this side does not know both become Failed.
HttpOutcome Outcome(int32_t outcome) {
    switch (outcome) {
        case PELTA_HTTP_COMPLETE:
            return HttpOutcome::Complete;
        case PELTA_HTTP_BAD_ADDRESS:
            return HttpOutcome::BadAddress;
        case PELTA_HTTP_TIMED_OUT:
            return HttpOutcome::TimedOut;
        case PELTA_HTTP_CANCELLED:
            return HttpOutcome::Cancelled;
        case PELTA_HTTP_REFUSED_BY_SINK:
            return HttpOutcome::RefusedBySink;
        default:
            return HttpOutcome::Failed;
    }
}

}  // namespace

// The module's transfer is made at the first Perform, on the performing thread, which also loads
// the module: a Cancel before that is kept and handed on when the transfer is made.
struct HttpTransfer::State {
    // Guards cancelled, module and transfer between Perform's creation step and Cancel on another
    // thread.
    std::mutex mutex;
    bool cancelled = false;
    const PeltaHttpModuleFunctions* module = nullptr;
    // Set by the first Perform whose create call succeeds, in the same locked step that sets
    // module.
    PeltaHttpTransfer* transfer = nullptr;
};

HttpTransfer::HttpTransfer() : state_(std::make_unique<State>()) {}

// module is set before transfer is made, so destroy goes through the same table that created it.
HttpTransfer::~HttpTransfer() {
    if (state_->transfer != nullptr) state_->module->destroy(state_->transfer);
}

// Under the lock, Cancel either finds no transfer, and Perform then hands the flag on, or finds
// one and ends it through the module at once.
void HttpTransfer::Cancel() {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->cancelled = true;
    if (state_->transfer != nullptr) state_->module->cancel(state_->transfer);
}

bool IsHttpAddress(const std::string& url) {
    // Other schemes are turned down before TheHttpModule is called, so checking them never loads
    // the module.
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return false;
    const PeltaHttpModuleFunctions* module = TheHttpModule();
    return module != nullptr && module->is_http_address(url.c_str()) != 0;
}

HttpResult HttpTransfer::Perform(const HttpRequest& request, HttpSink& sink) {
    State& s = *state_;
    HttpResult result;
    const PeltaHttpModuleFunctions* module = TheHttpModule();
    // Without a module the result keeps its default Failed outcome, with a message for logs.
    if (module == nullptr) {
        result.error = "the HTTP module could not be loaded";
        return result;
    }
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (s.transfer == nullptr) {
            s.module = module;
            s.transfer = module->create();
            // A Cancel that came before the transfer existed is handed on now, so the module's
            // perform ends at once.
            if (s.transfer != nullptr && s.cancelled) module->cancel(s.transfer);
        }
    }
    // create returned null: the default result, Failed with an empty error, goes back.
    if (s.transfer == nullptr) return result;
    // The C request points into the strings of `request`, which stay alive for the whole perform
    // call.
    const PeltaHttpRequest c_request{
        request.url.c_str(),           request.post ? 1 : 0,         request.post_body.data(),
        request.post_body.size(),      request.content_type.c_str(), request.agent.c_str(),
        ProxyMode(request.proxy_mode), request.proxy.c_str(),        request.extra_ca_file.c_str(),
        request.connect_timeout_ms,    request.idle_timeout_s,       request.max_redirects,
    };
    const PeltaHttpSink c_sink{&sink, OnResponse, OnData};
    PeltaHttpResult c_result{};
    module->perform(s.transfer, &c_request, &c_sink, &c_result);
    result.outcome = Outcome(c_result.outcome);
    result.status = c_result.status;
    result.content_length = c_result.content_length;
    result.bytes_received = c_result.bytes_received;
    result.error = c_result.error;
    return result;
}

}  // namespace kit
