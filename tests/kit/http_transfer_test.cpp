// HTTP and HTTPS requests against a server on the loopback address: answers, lengths, failures,
// redirects, POST, cancel, silence and certificate checks.

#include "kit/http/http_transfer.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace {

using test_support::HttpTestResponse;
using test_support::HttpTestServer;

// Records what the transfer hands it. The length starts at -2 so a test can tell a sink that never
// saw a response from the -1 reported when the server announces no length.
struct CollectingSink : kit::HttpSink {
    long status = -1;
    int64_t length = -2;
    std::string body;
    int responses = 0;
    bool refuse_response = false;
    // Counts each call so a test can check the response was reported exactly once. Returning false
    // when refuse_response is set makes Perform end with RefusedBySink.
    bool OnResponse(long s, int64_t l) override {
        ++responses;
        status = s;
        length = l;
        return !refuse_response;
    }
    // Appends chunks in the order they arrive and always accepts them, so only OnResponse can
    // refuse a transfer.
    bool OnData(const char* bytes, size_t count) override {
        body.append(bytes, count);
        return true;
    }
};

// The base request every test starts from. It asks for no proxy so it reaches the loopback server
// directly, and the five-second idle timeout bounds how long a stalled test can hang.
kit::HttpRequest Get(const std::string& url) {
    kit::HttpRequest request;
    request.url = url;
    request.agent = "test agent";
    request.proxy_mode = kit::HttpProxyMode::Direct;
    request.idle_timeout_s = 5;
    return request;
}

// Makes a new HttpTransfer for each call, so no state carries from one request to the next. The
// cancel tests build their own transfer so they can reach it from another thread.
kit::HttpResult Perform(const kit::HttpRequest& request, CollectingSink& sink) {
    kit::HttpTransfer transfer;
    return transfer.Perform(request, sink);
}

TEST(HttpTransfer, AnswersWithAndWithoutLength) {
    HttpTestServer server;
    server.Route("/a.txt", HttpTestResponse::Body("hello world"));
    server.Route("/nolength", HttpTestResponse::Body("streamed until close").WithoutLength());
    server.Route("/empty", HttpTestResponse::Body(""));

    CollectingSink sink;
    // The query holds a slash, and the server must receive the target exactly as written, as the
    // check on target below shows.
    kit::HttpResult result = Perform(Get(server.Url("/a.txt?x=/y")), sink);
    EXPECT_EQ(result.outcome, kit::HttpOutcome::Complete);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(sink.length, 11);
    EXPECT_EQ(sink.body, "hello world");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/a.txt?x=/y");
    EXPECT_EQ(server.Requests()[0].headers.at("user-agent"), "test agent");

    CollectingSink unannounced;
    EXPECT_EQ(Perform(Get(server.Url("/nolength")), unannounced).outcome,
              kit::HttpOutcome::Complete);
    // With no announced length, OnResponse gets -1 and the body runs until the server closes the
    // connection.
    EXPECT_EQ(unannounced.length, -1);
    EXPECT_EQ(unannounced.body, "streamed until close");

    CollectingSink empty;
    EXPECT_EQ(Perform(Get(server.Url("/empty")), empty).outcome, kit::HttpOutcome::Complete);
    // An empty body still yields one OnResponse call with status 200, even if OnData never runs.
    EXPECT_EQ(empty.responses, 1);
    EXPECT_EQ(empty.status, 200);
}

TEST(HttpTransfer, FailuresAreNotCompleteTransfers) {
    HttpTestServer server;
    // CloseAfter(500) drops the connection halfway through the 1000 announced bytes, so the cut
    // transfer must count as Failed.
    server.Route("/short", HttpTestResponse::Body(std::string(1000, 's')).CloseAfter(500));
    CollectingSink missing;
    missing.refuse_response = true;
    // /missing has no route, so the server answers 404. The result still carries that status even
    // though the sink refused the response.
    kit::HttpResult result = Perform(Get(server.Url("/missing")), missing);
    EXPECT_EQ(result.outcome, kit::HttpOutcome::RefusedBySink);
    EXPECT_EQ(result.status, 404);
    EXPECT_EQ(missing.status, 404);

    CollectingSink cut;
    EXPECT_EQ(Perform(Get(server.Url("/short")), cut).outcome, kit::HttpOutcome::Failed);

    // Nothing listens on the port of a server that is gone.
    std::string gone;
    {
        // The server's port is released when this block ends, so the later request finds nothing
        // listening and fails.
        HttpTestServer closed;
        gone = closed.Url("/x");
    }
    CollectingSink refused;
    EXPECT_EQ(Perform(Get(gone), refused).outcome, kit::HttpOutcome::Failed);
}

TEST(HttpTransfer, OnlyHttpAndHttpsAddressesAreRequested) {
    // Each address lacks an http or https scheme or a host. Perform must reject them as
    // BadAddress, and IsHttpAddress must agree.
    const char* bad[] = {"ftp://127.0.0.1/a", "file:///etc/passwd", "127.0.0.1/a",
                         "http://",           "gopher://x/",        ""};
    for (const char* url : bad) {
        CollectingSink sink;
        EXPECT_EQ(Perform(Get(url), sink).outcome, kit::HttpOutcome::BadAddress) << url;
        EXPECT_FALSE(kit::IsHttpAddress(url)) << url;
    }
    // The scheme is matched regardless of case.
    EXPECT_TRUE(kit::IsHttpAddress("HTTPS://example.com/a"));
}

TEST(HttpTransfer, RedirectsAreFollowedFiveTimesAndOnlyToHttp) {
    HttpTestServer server;
    server.Route("/final", HttpTestResponse::Body("arrived"));
    // Builds a chain where /rN redirects to /r(N-1) and /r1 to /final. From /r5 it takes five
    // hops, and from /r6 six, one more than is allowed.
    for (int i = 1; i <= 6; ++i) {
        const std::string next = i == 1 ? "/final" : "/r" + std::to_string(i - 1);
        server.Route("/r" + std::to_string(i), HttpTestResponse::Redirect(next));
    }
    server.Route("/to-file", HttpTestResponse::Redirect("file:///etc/passwd"));

    CollectingSink five;
    EXPECT_EQ(Perform(Get(server.Url("/r5")), five).outcome, kit::HttpOutcome::Complete);
    EXPECT_EQ(five.body, "arrived");
    CollectingSink six;
    EXPECT_NE(Perform(Get(server.Url("/r6")), six).outcome, kit::HttpOutcome::Complete);
    EXPECT_TRUE(six.body.empty());
    CollectingSink file;
    // A redirect to a non-HTTP scheme is not followed, so nothing reaches the sink.
    EXPECT_NE(Perform(Get(server.Url("/to-file")), file).outcome, kit::HttpOutcome::Complete);
    EXPECT_TRUE(file.body.empty());
}

TEST(HttpTransfer, PostSendsTheBodyWithItsType) {
    HttpTestServer server;
    server.Route("/form", HttpTestResponse::Body("ok"));
    kit::HttpRequest request = Get(server.Url("/form"));
    request.post = true;
    request.post_body = "a=1&b=2";
    request.content_type = "text/plain";
    CollectingSink sink;
    EXPECT_EQ(Perform(request, sink).outcome, kit::HttpOutcome::Complete);
    ASSERT_EQ(server.Requests().size(), 1u);
    const test_support::HttpTestRequest sent = server.Requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, "a=1&b=2");
    EXPECT_EQ(sent.headers.at("content-type"), "text/plain");
}

TEST(HttpTransfer, CancelEndsAWaitingTransfer) {
    HttpTestServer server;
    // PauseAfter(10) sends ten bytes and then stalls until ReleasePause, so the worker is blocked
    // waiting for data when Cancel runs.
    server.Route("/slow", HttpTestResponse::Body(std::string(100, 'x')).PauseAfter(10));
    kit::HttpTransfer transfer;
    CollectingSink sink;
    kit::HttpResult result;
    std::thread worker([&] { result = transfer.Perform(Get(server.Url("/slow")), sink); });
    // Waiting for the pause makes Cancel hit a transfer that is mid-body rather than one not yet
    // started.
    ASSERT_TRUE(server.WaitForPause());
    transfer.Cancel();
    worker.join();
    server.ReleasePause();
    EXPECT_EQ(result.outcome, kit::HttpOutcome::Cancelled);
}

// The transfer is made on the performing thread at the first Perform: a Cancel that comes before
// still ends it at once, before any request is sent.
TEST(HttpTransfer, CancelBeforePerformEndsItAtOnce) {
    HttpTestServer server;
    server.Route("/a.txt", HttpTestResponse::Body("hello"));
    kit::HttpTransfer transfer;
    transfer.Cancel();
    CollectingSink sink;
    EXPECT_EQ(transfer.Perform(Get(server.Url("/a.txt")), sink).outcome,
              kit::HttpOutcome::Cancelled);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(sink.responses, 0);
}

TEST(HttpTransfer, ASilentServerTimesOut) {
    HttpTestServer server;
    // The same stall, with a one-second idle timeout, makes Perform give up with TimedOut. The
    // pause is then released so the server can finish.
    server.Route("/silent", HttpTestResponse::Body(std::string(100, 'x')).PauseAfter(10));
    kit::HttpRequest request = Get(server.Url("/silent"));
    request.idle_timeout_s = 1;
    CollectingSink sink;
    EXPECT_EQ(Perform(request, sink).outcome, kit::HttpOutcome::TimedOut);
    server.ReleasePause();
}

class HttpsTransfer : public ::testing::Test {
  protected:
    // The certificates are made once for the suite into a temporary folder shared by all its
    // tests. made records whether that worked, and SetUp fails each test if it did not.
    static void SetUpTestSuite() {
        folder = new test_support::TempDir;
        made = test_support::MakeTestCertificates(folder->path().string());
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(made) << "the openssl command could not make the test certificates";
        // Each test gets a fresh TLS server using the chain and key from the shared folder.
        server = std::make_unique<HttpTestServer>(
            test_support::HttpTestTls{(folder->path() / "server-chain.pem").string(),
                                      (folder->path() / "server-key.pem").string()});
        server->Route("/secret.txt", HttpTestResponse::Body("secure"));
    }
    std::string CaFile() const { return (folder->path() / "ca.pem").string(); }

    static inline test_support::TempDir* folder = nullptr;
    static inline bool made = false;
    std::unique_ptr<HttpTestServer> server;
};

TEST_F(HttpsTransfer, AcceptedOnlyWhenTheAuthorityIsTrusted) {
    // The host name "localhost" matches the certificate. Without extra_ca_file the authority is
    // not trusted, so the transfer fails before any body is delivered.
    kit::HttpRequest request = Get(server->Url("/secret.txt", "localhost"));
    CollectingSink untrusted;
    EXPECT_EQ(Perform(request, untrusted).outcome, kit::HttpOutcome::Failed);
    EXPECT_TRUE(untrusted.body.empty());

    // Adding the test authority is the only change, and it lets the same request complete.
    request.extra_ca_file = CaFile();
    CollectingSink trusted;
    EXPECT_EQ(Perform(request, trusted).outcome, kit::HttpOutcome::Complete);
    EXPECT_EQ(trusted.body, "secure");
}

TEST_F(HttpsTransfer, RefusedForAnotherHostName) {
    // The certificate names "localhost" only.
    kit::HttpRequest request = Get(server->Url("/secret.txt", "127.0.0.1"));
    request.extra_ca_file = CaFile();
    CollectingSink sink;
    EXPECT_EQ(Perform(request, sink).outcome, kit::HttpOutcome::Failed);
    EXPECT_TRUE(sink.body.empty());
}

}  // namespace
