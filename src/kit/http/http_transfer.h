#pragma once

// One HTTP or HTTPS request, performed on the calling thread (the download worker's) and
// cancellable from any other. The body is handed to a sink as it arrives, so a caller can write
// it to a file or keep it in memory under its own bound.
//
// Only http and https are spoken, on the first request and on every redirect (at most five).
// HTTPS checks the server's certificate chain, dates and host name against the system's
// certificate store. A connection that cannot be made in time, or that stays silent for too long,
// ends the transfer, so a dead server cannot hold the caller for ever.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kit {

enum class HttpProxyMode {
    Direct,  // no proxy at all, whatever the environment says
    System,  // the system's settings (the usual proxy environment variables)
    Named,   // the proxy in HttpRequest::proxy
};

struct HttpRequest {
    std::string url;
    bool post = false;
    std::string post_body;     // sent as it stands
    std::string content_type;  // of the POST body
    std::string agent;
    HttpProxyMode proxy_mode = HttpProxyMode::System;
    std::string proxy;  // "host:port"
    // A PEM file of further certificate authorities to trust besides the system's store
    // (tests trust their own authority this way); empty for none.
    std::string extra_ca_file;
    int64_t connect_timeout_ms = 15'000;
    // No byte received for this long ends the transfer.
    int64_t idle_timeout_s = 30;
    int max_redirects = 5;
};

// Receives the answer. OnResponse comes once, before the first body byte (or at the end for an
// empty body), with the final status and the announced length (-1 when none was announced).
// Returning false from either call ends the transfer as refused by the sink.
class HttpSink {
  public:
    virtual ~HttpSink() = default;
    virtual bool OnResponse(long status, int64_t content_length) = 0;
    virtual bool OnData(const char* bytes, size_t count) = 0;
};

enum class HttpOutcome {
    Complete,       // the whole body arrived
    BadAddress,     // the address cannot be split, or names another scheme
    Failed,         // connection, TLS, protocol or read failure, or the body ended early
    TimedOut,       // no connection in time, or silence for too long
    Cancelled,      // Cancel() was called
    RefusedBySink,  // the sink returned false
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::Failed;
    long status = 0;              // the last status received, 0 when none
    int64_t content_length = -1;  // as announced, -1 when none
    int64_t bytes_received = 0;
    std::string error;  // a short description of a failure, for logs
};

class HttpTransfer {
  public:
    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Performs the request; returns when the transfer has ended. Call once.
    HttpResult Perform(const HttpRequest& request, HttpSink& sink);
    // Ends a running Perform within a few milliseconds, or the next one at once. Any thread.
    void Cancel();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether `url` is an http or https address with a host; the scheme's case is ignored.
bool IsHttpAddress(const std::string& url);

}  // namespace kit
