/*
 * Runs an accept loop on a background thread that serves one connection at a time. Serve accepts,
 * and Handle reads one request, records it, looks up the scripted response by path, writes it out
 * and closes. The test thread and the server thread share routes_, requests_ and the pause flags
 * under mutex_, with changed_ signalling pauses and releases. The destructor sets stopping_ and
 * released_, wakes any paused response and shuts the listening socket so the thread can be joined.
 * MakeTestCertificates runs the openssl command to make the certificate files.
 */
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>

namespace test_support {

struct HttpTestServer::Tls {
    SSL_CTX* context = nullptr;
};

namespace {

// One accepted connection, plain or TLS.
class Connection {
  public:
    // With no context the connection stays plain; with one, the TLS handshake runs here, and a
    // failed handshake marks it not ok, which Handle checks before reading.
    Connection(int fd, SSL_CTX* context) : fd_(fd) {
        if (context == nullptr) return;
        ssl_ = SSL_new(context);
        SSL_set_fd(ssl_, fd);
        if (SSL_accept(ssl_) != 1) ok_ = false;
    }
    ~Connection() {
        if (ssl_ != nullptr) {
            // A TLS shutdown is sent only after a handshake that completed.
            if (ok_) SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        ::close(fd_);
    }
    bool ok() const { return ok_; }
    // Returns the byte count; 0 or a negative value means end or error, which ReadRequest treats
    // alike as failure.
    long Read(char* buffer, size_t size) {
        if (ssl_ != nullptr) return SSL_read(ssl_, buffer, int(size));
        return long(::recv(fd_, buffer, size, 0));
    }
    bool Write(const char* bytes, size_t size) {
        // A send or SSL_write may take fewer bytes than given, hence the loop; a result of 0 or
        // less gives up. MSG_NOSIGNAL keeps a hung-up peer from raising SIGPIPE on plain sockets.
        while (size > 0) {
            const long n = ssl_ != nullptr ? SSL_write(ssl_, bytes, int(size))
                                           : long(::send(fd_, bytes, size, MSG_NOSIGNAL));
            if (n <= 0) return false;
            bytes += n;
            size -= size_t(n);
        }
        return true;
    }

  private:
    int fd_;
    SSL* ssl_ = nullptr;
    bool ok_ = true;
};

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Reads until the blank line that ends the headers, parses the request line and headers, then
// reads until Content-Length body bytes are in hand. Returns false when the peer closes first.
bool ReadRequest(Connection& connection, HttpTestRequest& request) {
    std::string data;
    char buffer[4096];
    size_t header_end = std::string::npos;
    while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
        const long n = connection.Read(buffer, sizeof(buffer));
        if (n <= 0) return false;
        data.append(buffer, size_t(n));
    }
    const std::string head = data.substr(0, header_end);
    std::string body = data.substr(header_end + 4);
    size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    const size_t space1 = first.find(' ');
    // For "GET /a.txt?x=1 HTTP/1.1" the method is "GET" and the target "/a.txt?x=1".
    const size_t space2 = first.find(' ', space1 + 1);
    request.method = first.substr(0, space1);
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    // Each pass takes the line after the previous CRLF; the last header line has no CRLF in head,
    // so find gives npos, substr takes the rest and the loop ends.
    while (line_end != std::string::npos) {
        const size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        const std::string line = head.substr(start, line_end - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        size_t value_at = colon + 1;
        while (value_at < line.size() && line[value_at] == ' ') ++value_at;
        request.headers[Lower(line.substr(0, colon))] = line.substr(value_at);
    }
    const auto length = request.headers.find("content-length");
    // Without Content-Length the body is taken as empty.
    const size_t wanted = length == request.headers.end() ? 0 : std::stoul(length->second);
    while (body.size() < wanted) {
        const long n = connection.Read(buffer, sizeof(buffer));
        if (n <= 0) return false;
        body.append(buffer, size_t(n));
    }
    // Bytes read past the declared length are cut off.
    request.body = body.substr(0, wanted);
    return true;
}

}  // namespace

HttpTestServer::HttpTestServer() : HttpTestServer(HttpTestTls{}) {}

HttpTestServer::HttpTestServer(const HttpTestTls& tls) {
    // TLS writes to a peer that hung up (a client refusing the certificate) must fail, not end
    // the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!tls.certificate_chain_file.empty()) {
        // A chain file makes this a TLS server, and Url then gives https.
        tls_ = new Tls;
        tls_->context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(tls_->context, tls.certificate_chain_file.c_str());
        SSL_CTX_use_PrivateKey_file(tls_->context, tls.private_key_file.c_str(), SSL_FILETYPE_PEM);
    }
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, read back by getsockname.
    address.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listen_fd_, 16);
    socklen_t length = sizeof(address);
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts last, once the socket listens and port_ is known.
    thread_ = std::thread([this] { Serve(); });
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // released_ is set too, so a response paused in Handle wakes and finishes, letting join
        // return.
        released_ = true;
    }
    changed_.notify_all();
    ::shutdown(listen_fd_, SHUT_RDWR);
    thread_.join();
    ::close(listen_fd_);
    if (tls_ != nullptr) {
        SSL_CTX_free(tls_->context);
        delete tls_;
    }
}

void HttpTestServer::Route(const std::string& path, HttpTestResponse response) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A later route for the same path replaces the earlier one; paths are matched without their
    // query.
    routes_[path] = std::move(response);
}

std::string HttpTestServer::Url(const std::string& path, const std::string& host) const {
    return std::string(tls_ != nullptr ? "https://" : "http://") + host + ":" +
           std::to_string(port_) + path;
}

std::vector<HttpTestRequest> HttpTestServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller reads it without the lock while the server keeps adding.
    return requests_;
}

bool HttpTestServer::WaitForPause(int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate returns true at once if a response is already paused and guards against
    // spurious wakeups.
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return paused_; });
}

void HttpTestServer::ReleasePause() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // released_ is never cleared, so every later pause on this server passes straight through.
        released_ = true;
    }
    changed_.notify_all();
}

void HttpTestServer::Serve() {
    while (true) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A connection accepted during stopping is closed unanswered.
            if (stopping_) {
                ::close(fd);
                return;
            }
        }
        // Handled inline, so a paused response holds up every other connection until it is
        // released.
        Handle(fd);
    }
}

void HttpTestServer::Handle(int fd) {
    Connection connection(fd, tls_ != nullptr ? tls_->context : nullptr);
    if (!connection.ok()) return;
    HttpTestRequest request;
    if (!ReadRequest(connection, request)) return;
    HttpTestResponse response;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        // The query string is stripped for routing, while the recorded request keeps it.
        const std::string path = request.target.substr(0, request.target.find('?'));
        const auto route = routes_.find(path);
        if (route != routes_.end()) {
            response = route->second;
        } else {
            response.status = 404;
            response.body = "not found";
        }
    }
    // A generated size takes precedence, so with both set the pattern is sent instead of `body`.
    const uint64_t size =
        response.generated_bytes > 0 ? response.generated_bytes : response.body.size();
    // The reason phrase is always "Status", whatever the code.
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " Status\r\n";
    if (response.send_length) head += "Content-Length: " + std::to_string(size) + "\r\n";
    for (const std::string& line : response.headers) head += line + "\r\n";
    // Each connection carries exactly one request.
    head += "Connection: close\r\n\r\n";
    if (!connection.Write(head.data(), head.size())) return;

    std::string pattern;
    if (response.generated_bytes > 0) {
        pattern.resize(256 * 1024);
        // A 256 KiB block of repeating a to z; each write sends from the block's start.
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = char('a' + i % 26);
    }
    uint64_t sent = 0;
    // A close_after below the size ends the body early; the connection closes when Handle returns.
    const uint64_t end = std::min(size, response.close_after);
    while (sent < end) {
        // The pause happens once exactly pause_after bytes went out: the flag is set and notified
        // for WaitForPause, then the thread sleeps until released_.
        if (sent == response.pause_after) {
            std::unique_lock<std::mutex> lock(mutex_);
            paused_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            paused_ = false;
        }
        // While pause_after lies ahead, writes stop there so the count lands on it exactly.
        // Example: size 100, pause_after 10 sends 10 bytes, pauses, then sends 90.
        uint64_t stop = std::min(end, response.pause_after > sent ? response.pause_after : end);
        const char* from = nullptr;
        size_t count = 0;
        if (response.generated_bytes > 0) {
            // Generated bodies go out at most 256 KiB per write.
            count = size_t(std::min<uint64_t>(stop - sent, pattern.size()));
            from = pattern.data();
        } else {
            count = size_t(stop - sent);
            from = response.body.data() + sent;
        }
        if (!connection.Write(from, count)) return;
        sent += count;
    }
}

bool MakeTestCertificates(const std::string& folder) {
    // The folder is single-quoted so the shell takes a folder with spaces as one word.
    const std::string q = "'" + folder + "'";
    const std::string config = folder + "/server.ext";
    // server.ext holds the extensions the signing step adds: a non-CA certificate for localhost,
    // for server authentication.
    FILE* ext = std::fopen(config.c_str(), "w");
    if (ext == nullptr) return false;
    std::fputs(
        "basicConstraints=CA:FALSE\n"
        "subjectAltName=DNS:localhost\n"
        "keyUsage=digitalSignature,keyEncipherment\n"
        "extendedKeyUsage=serverAuth\n",
        ext);
    std::fclose(ext);
    // Makes a self-signed CA, then a key and request for localhost, signs the request with the CA,
    // and joins the server and CA certificates into the chain file. && stops at the first failing
    // step, and stderr is discarded.
    const std::string commands =
        "cd " + q + " && " +
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca-key.pem -out ca.pem -days 2 "
        "-subj '/CN=Pelta Test Authority' -addext basicConstraints=critical,CA:TRUE "
        "-addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null && "
        "openssl req -newkey rsa:2048 -nodes -keyout server-key.pem -out server.csr "
        "-subj '/CN=localhost' 2>/dev/null && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial "
        "-out server.pem -days 2 -extfile server.ext 2>/dev/null && "
        "cat server.pem ca.pem > server-chain.pem";
    // system returns 0 only when every step of the chain succeeded.
    return std::system(commands.c_str()) == 0;
}

}  // namespace test_support
