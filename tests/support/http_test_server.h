#pragma once

// A small HTTP server on the loopback address for the download tests, optionally speaking TLS
// with a certificate the test made. Each path answers with a scripted response; every request is
// recorded. A response can stop part-way (the connection closes early) or pause until the test
// releases it, so progress can be watched frame by frame.
//
//   test_support::HttpTestServer server;
//   server.Route("/a.txt", HttpTestResponse::Body("hello"));
//   std::string url = server.Url("/a.txt");   // "http://127.0.0.1:<port>/a.txt"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

struct HttpTestResponse {
    int status = 200;
    std::string body;
    // A body of this many bytes of a repeating pattern instead of `body` (large transfers).
    uint64_t generated_bytes = 0;
    bool send_length = true;
    // Extra header lines ("Location: /b").
    std::vector<std::string> headers;
    // The connection closes after this many body bytes.
    uint64_t close_after = UINT64_MAX;
    // The response waits after this many body bytes until ReleasePause().
    uint64_t pause_after = UINT64_MAX;

    // Builders: HttpTestResponse::Body("text").PauseAfter(10).
    static HttpTestResponse Body(std::string text) {
        HttpTestResponse response;
        response.body = std::move(text);
        return response;
    }
    static HttpTestResponse Generated(uint64_t bytes) {
        HttpTestResponse response;
        response.generated_bytes = bytes;
        return response;
    }
    static HttpTestResponse Redirect(const std::string& location, int code = 302) {
        HttpTestResponse response;
        response.status = code;
        response.headers.push_back("Location: " + location);
        return response;
    }
    HttpTestResponse WithStatus(int code) && {
        status = code;
        return std::move(*this);
    }
    HttpTestResponse WithoutLength() && {
        send_length = false;
        return std::move(*this);
    }
    HttpTestResponse CloseAfter(uint64_t bytes) && {
        close_after = bytes;
        return std::move(*this);
    }
    HttpTestResponse PauseAfter(uint64_t bytes) && {
        pause_after = bytes;
        return std::move(*this);
    }
};

struct HttpTestRequest {
    std::string method;
    std::string target;                          // path and query
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
};

struct HttpTestTls {
    std::string certificate_chain_file;  // PEM: the server's certificate, then its issuers
    std::string private_key_file;
};

class HttpTestServer {
  public:
    HttpTestServer();
    explicit HttpTestServer(const HttpTestTls& tls);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    void Route(const std::string& path, HttpTestResponse response);
    // "http://127.0.0.1:port" + path (https for a TLS server); `host` replaces the address.
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;
    int port() const { return port_; }

    std::vector<HttpTestRequest> Requests();
    // Blocks until a response has paused (true) or `seconds` passed (false).
    bool WaitForPause(int seconds = 10);
    void ReleasePause();

  private:
    void Serve();
    void Handle(int fd);

    struct Tls;
    Tls* tls_ = nullptr;
    int listen_fd_ = -1;
    int port_ = 0;
    bool stopping_ = false;
    bool paused_ = false;
    bool released_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, HttpTestResponse> routes_;
    std::vector<HttpTestRequest> requests_;
    std::thread thread_;
};

// Makes a certificate authority and a server certificate for "localhost" (only) that it signed,
// with the openssl command, into `folder`: "ca.pem", "server-chain.pem", "server-key.pem". False
// when the command failed.
bool MakeTestCertificates(const std::string& folder);

}  // namespace test_support
