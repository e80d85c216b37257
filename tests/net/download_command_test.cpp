// Downloads started by command 260 in a running game, against a server on the loopback address:
// files, folders, string variables, zip archives, failures, progress, cancel and the wait.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/game_state.h"
#include "interpreter/interpreter_script_support.h"
#include "messages/message_dictionary.h"
#include "net/services/download_services.h"
#include "support/frame_driver.h"
#include "support/http_test_server.h"
#include "support/no_new_threads.h"
#include "support/temp_dir.h"
#include "zip_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace script;
using test_support::HttpTestResponse;
using test_support::HttpTestServer;

// Bit of the first integer that sends the body into the string variable named by the target
// instead of into a file; the tests combine it as kToText | kWait, which is 3.
constexpr int32_t kToText = 1;
// Bit that holds the event at the command until the transfer has ended. It is the default of
// Download; the tests that pass 0 instead let the event go on while the worker still runs.
constexpr int32_t kWait = 2;
// Base to which Value(x) adds x. The tests read kValue + 43, 44, 48 and 51 after a download, and
// writing -1 to kValue + 48 is how the cancel test stops a running transfer.
constexpr int32_t kValue = 9'000'000;
// Options of integer 3.
constexpr int32_t kPost = 1 << 4;
// Bit 8 (256) of the options, given only in the string-target test, whose body holds a \cself
// escape and a zero byte.
constexpr int32_t kReceivedUtf8 = 1 << 8;

// Packs the command's integers as flags, target, then options, and its texts as URL, path, then
// the post text. For example, Download(url, "p1", kWait, 0, {kPost}, "name=a b") gives the
// integers {2, 0, 16} and the texts {url, "p1", "name=a b"}.
json Download(const std::string& url, const std::string& path, int32_t flags = kWait,
              int32_t target = 0, std::vector<int32_t> options = {}, std::string post = {}) {
    std::vector<int32_t> args{flags, target};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<std::string> texts{url, path};
    // The third text is present only when post is non-empty; every GET call here passes two texts.
    if (!post.empty()) texts.push_back(post);
    return Cmd(CommandCode::kOpenUrlOrDownload, args, 0, texts);
}

// Looked up again on each call instead of held, so the waits below always see the job of the game
// that is running now.
DownloadJob& Job() {
    return Game().Part<DownloadJob>();
}

// Waits in real time until the running transfer has ended (the worker is a real thread), so
// that the next frame's poll finishes the job.
void WaitForWorker() {
    // At most 2000 turns of 5 ms, about ten seconds. On timeout it returns silently, and the
    // expectation that follows reports the failure. It returns at once when there is no worker,
    // because then nothing is left to wait for.
    for (int i = 0; i < 2000; ++i) {
        DownloadJob& job = Job();
        if (!job.Worker || job.Worker->transfer().ended.load()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Waits until the worker has received `bytes` of the body.
void WaitForBytes(int32_t bytes) {
    // Unlike WaitForWorker, a missing worker keeps it waiting, because the byte count can only be
    // read from a running worker.
    for (int i = 0; i < 2000; ++i) {
        DownloadJob& job = Job();
        if (job.Worker && job.Worker->transfer().bytes_read.load() >= bytes) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// From frame 2 on, each frame starts only after the worker has ended, so the poll in that frame
// always finishes the job. Without this, the result would depend on thread timing. Frame 1 is
// skipped because the event has not yet issued a download.
test_support::FrameCallbacks EndEachTransferBeforeTheNextFrame() {
    return {[](int frame) {
                if (frame > 1) WaitForWorker();
            },
            {}};
}

// The files below a folder of the game ("/" separated, sorted).
std::vector<std::string> FilesBelow(const fs::path& folder) {
    // The list holds folders as well as files (for example "Map" beside "Map/a.txt"), because the
    // recursive iterator yields both.
    std::vector<std::string> names;
    // A missing folder gives an empty list instead of the exception the iterator would throw.
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).generic_string());
    }
    // Sorted because the iterator's order is unspecified; sorting lets the result be compared with
    // a fixed vector.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own loopback server; game is replaced whenever a test runs more than one
// case.
class DownloadCommand : public ::testing::Test {
  protected:
    // Runs a game whose one auto-run event runs `commands` and then sets self variable 1.
    int Play(json script, int frames = 3, test_support::FrameCallbacks callbacks = {}) {
        // The appended Set runs only if the event gets past every given command, so Finished()
        // tells whether the event went on after a failure or refusal.
        json commands = CommandArray(std::move(script));
        commands.push_back(Set(Self(1), 1));
        game = std::make_unique<test_support::FrameDriver>(Game(json::array({RunOnce(commands)})));
        // A caller that passes its own before_frame does its own waiting, as the progress, cancel
        // and wait tests do.
        if (!callbacks.before_frame) callbacks = EndEachTransferBeforeTheNextFrame();
        return game->Run(frames, callbacks);
    }
    int32_t Value(int32_t x) const { return game->Variable(kValue + x); }
    // Self variable 1 of the running event, which the Set added by Play makes 1.
    int32_t Finished() const { return game->Variable(SelfOf(0, 1)); }
    // The first line of each error shown, kept in the order the errors were raised.
    std::vector<std::string> FirstLines() const {
        std::vector<std::string> lines;
        for (const auto& error : game->Errors()) lines.push_back(error.line1);
        return lines;
    }

    // Lives for the whole test, so its recorded Requests() cover every case a test loops over.
    HttpTestServer server;
    std::unique_ptr<test_support::FrameDriver> game;
};

TEST_F(DownloadCommand, ANamedFileArrivesWhole) {
    server.Route("/files/a.txt", HttpTestResponse::Body("file contents"));
    // The query of the address holds a slash, yet the path given names the file; the request keeps
    // the query unchanged.
    ASSERT_EQ(Play({Download(server.Url("/files/a.txt?v=1/2"), "Down/b.txt")}), 0);
    EXPECT_EQ(game->ReadFile("Down/b.txt"), "file contents");
    EXPECT_EQ(FilesBelow(game->PathOf("Down")), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(server.Requests().at(0).target, "/files/a.txt?v=1/2");
    EXPECT_EQ(server.Requests().at(0).headers.at("user-agent"), "ZORV RPG EDITOR");
    EXPECT_EQ(Finished(), 1);
    // Bytes, length, state and the HTTP status.
    EXPECT_EQ(Value(43), 13);
    // Both are 13, the byte count of "file contents", because the server announced that length and
    // sent all of it.
    EXPECT_EQ(Value(44), 13);
    EXPECT_EQ(Value(48), 1);
    EXPECT_EQ(Value(51), 200);
}

TEST_F(DownloadCommand, AFolderPathTakesTheFileUnderItsOwnName) {
    server.Route("/dir/", HttpTestResponse::Body("index"));
    server.Route("/a.bin", HttpTestResponse::Body("binary"));
    // "One\\Two/" ends in a separator, so the backslash is read as a folder step, and a.bin keeps
    // the name from its address. "/dir/" has no last name, so index.htm is used.
    ASSERT_EQ(
        Play({Download(server.Url("/a.bin"), "One\\Two/"), Download(server.Url("/dir/"), "One/")}),
        0);
    EXPECT_EQ(game->ReadFile("One/Two/a.bin"), "binary");
    EXPECT_EQ(game->ReadFile("One/index.htm"), "index");
}

TEST_F(DownloadCommand, ABodyWithoutLengthShowsMinusOneAsItsLength) {
    // Without an announced length, only the length value becomes -1; the bytes still arrive and
    // the state is still 1.
    server.Route("/stream", HttpTestResponse::Body("no length given").WithoutLength());
    ASSERT_EQ(Play({Download(server.Url("/stream"), "s.txt")}), 0);
    EXPECT_EQ(game->ReadFile("s.txt"), "no length given");
    EXPECT_EQ(Value(44), -1);
    EXPECT_EQ(Value(48), 1);
}

TEST_F(DownloadCommand, FailedTransfersLeaveNothingAndKeepTheOldFile) {
    // The server closes the connection after 400 of the 1000 bytes, so the status line reports 200
    // even though the transfer fails.
    server.Route("/cut", HttpTestResponse::Body(std::string(1000, 'c')).CloseAfter(400));
    struct Case {
        std::string path;
        int32_t status;
    };
    for (const Case& c : {Case{"/missing", 404}, Case{"/cut", 200}}) {
        SCOPED_TRACE(c.path);
        // The old driver is destroyed before the next one is built, so two games never exist at
        // once.
        game.reset();
        game = std::make_unique<test_support::FrameDriver>(Game(json::array(
            {RunOnce(json::array({Download(server.Url(c.path), "keep.txt"), Set(Self(1), 1)}))})));
        // The game folder is made up front so that keep.txt can exist before the download starts.
        std::filesystem::create_directories(game->GameFolder());
        // The file that an earlier download left stays as it was.
        std::ofstream(game->PathOf("keep.txt")) << "earlier";
        ASSERT_EQ(game->Run(3, EndEachTransferBeforeTheNextFrame()), 0);
        EXPECT_EQ(game->ReadFile("keep.txt"), "earlier");
        // Both the state and the byte count read -1 on failure, while kValue + 51 still reports
        // the status the server sent.
        EXPECT_EQ(game->Variable(kValue + 48), -1);
        EXPECT_EQ(game->Variable(kValue + 43), -1);
        EXPECT_EQ(game->Variable(kValue + 51), c.status);
        // Temporaries are named after the target plus "_tmp"; a failed transfer removes its own.
        EXPECT_FALSE(fs::exists(game->PathOf("keep.txt_tmp")));
        EXPECT_TRUE(game->Errors().empty());
    }
}

// A body of exactly the bound arrives whole, one byte more fails, whether its length is
// announced or only counted as it comes, into a file or into a string variable.
TEST_F(DownloadCommand, ABodyOfExactlyTheBoundArrivesAndOneByteMoreFails) {
    // A body of 16 bytes must arrive and one of 17 must fail. The bound is set on both the file
    // and the text limits, so each target meets the same edge.
    constexpr size_t kBound = 16;
    struct Case {
        const char* name;
        bool to_text;
        bool length_announced;
        size_t size;
        bool arrives;
    };
    const Case cases[] = {
        {"file at the bound", false, true, kBound, true},
        {"file at the bound, no length", false, false, kBound, true},
        {"file over the bound", false, true, kBound + 1, false},
        {"file over the bound, no length", false, false, kBound + 1, false},
        {"text at the bound", true, true, kBound, true},
        {"text at the bound, no length", true, false, kBound, true},
        {"text over the bound", true, true, kBound + 1, false},
        {"text over the bound, no length", true, false, kBound + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body(c.size, 'b');
        // Each case routes "/b" again, so the server answers with this case's body.
        server.Route("/b", c.length_announced ? HttpTestResponse::Body(body)
                                              : HttpTestResponse::Body(body).WithoutLength());
        game.reset();
        // The text case passes an empty path and names self variable 5 as its target instead.
        const json command = c.to_text ? Download(server.Url("/b"), "", kToText | kWait, Self(5))
                                       : Download(server.Url("/b"), "b.txt");
        game = std::make_unique<test_support::FrameDriver>(
            Game(json::array({RunOnce(json::array({command, Set(Self(1), 1)}))})));
        test_support::FrameCallbacks callbacks = EndEachTransferBeforeTheNextFrame();
        // The limits are set at the start of frame 1, before the event issues its command; the
        // default wait then runs as before.
        callbacks.before_frame = [inner = callbacks.before_frame](int frame) {
            if (frame == 1) {
                GameDownloadSettings().Limits.file_bytes = int64_t(kBound);
                GameDownloadSettings().Limits.text_bytes = kBound;
            }
            inner(frame);
        };
        ASSERT_EQ(game->Run(3, callbacks), 0);
        // For a 17-byte body the state is -1 whether the overflow shows up in the announced length
        // or only as the bytes are counted.
        EXPECT_EQ(game->Variable(kValue + 48), c.arrives ? 1 : -1);
        // A body that does not arrive leaves the string variable empty, and reading the file gives
        // an empty string.
        if (c.to_text)
            EXPECT_EQ(game->StringVariable(SelfOf(0, 5)), c.arrives ? body : "");
        else
            EXPECT_EQ(game->ReadFile("b.txt"), c.arrives ? body : "");
    }
}

TEST_F(DownloadCommand, RedirectsAreFollowed) {
    server.Route("/old.txt", HttpTestResponse::Redirect("/new.txt"));
    server.Route("/new.txt", HttpTestResponse::Body("moved"));
    // The target "r/" is a folder, so the name comes from the first address, old.txt, and not from
    // the address the redirect led to.
    ASSERT_EQ(Play({Download(server.Url("/old.txt"), "r/")}), 0);
    // The file keeps the name the address gave.
    EXPECT_EQ(game->ReadFile("r/old.txt"), "moved");
}

TEST_F(DownloadCommand, PostSendsTheTextWithItsContentType) {
    server.Route("/post", HttpTestResponse::Body("done"));
    // The second text shows the <<CONTENT>>type<<CONTENT_END>>body form: the part before
    // <<CONTENT>>, "dropped", is not sent, and the type between the markers becomes the
    // Content-Type header.
    ASSERT_EQ(Play({Download(server.Url("/post"), "p1", kWait, 0, {kPost}, "name=a b"),
                    Download(server.Url("/post"), "p2", kWait, 0, {kPost},
                             "dropped<<CONTENT>>application/json<<CONTENT_END>>{\"a\":1}")}),
              0);
    const std::vector<test_support::HttpTestRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "name=a b");
    // Text without the markers is sent as form data.
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[1].body, "{\"a\":1}");
    EXPECT_EQ(requests[1].headers.at("content-type"), "application/json");
}

TEST_F(DownloadCommand, AStringTargetReceivesTheExpandedText) {
    // The length 19 is given because a plain char pointer would end the string at the zero byte.
    // That zero sits at index 13, so the received text stops before "after".
    server.Route("/t", HttpTestResponse::Body(std::string("n=\\cself[10]!\0after", 19)));
    // Self variable 10 is set first so that the \cself[10] escape in the body expands to 42.
    ASSERT_EQ(Play({Set(Self(10), 42),
                    Download(server.Url("/t"), "", kToText | kWait, Self(5), {kReceivedUtf8})}),
              0);
    // Common self text 5 of the running common event, up to the first zero byte.
    EXPECT_EQ(game->StringVariable(SelfOf(0, 5)), "n=42!");
    // With the text flag, no file named after the address's last name is written.
    EXPECT_FALSE(fs::exists(game->PathOf("t")));
}

TEST_F(DownloadCommand, AZipArchiveIsUnpackedIntoTheFolder) {
    test_support::TempDir work;
    const std::string zip = (work.path() / "pack.zip").string();
    ASSERT_TRUE(net_test::WriteZip(zip, {{"Map/a.txt", "a"}, {"b.txt", "b"}}));
    server.Route("/pack.zip", HttpTestResponse::Body(net_test::ReadBytes(zip)));
    // Target -2 unpacks the archive's entries into the folder given as the path, instead of saving
    // the archive itself.
    ASSERT_EQ(Play({Download(server.Url("/pack.zip"), "Data/_NetDownloadData/", kWait, -2)}), 0);
    // "Map" appears because the entry "Map/a.txt" needs its folder to be made.
    EXPECT_EQ(FilesBelow(game->PathOf("Data/_NetDownloadData")),
              (std::vector<std::string>{"Map", "Map/a.txt", "b.txt"}));
    EXPECT_EQ(Value(48), 1);
}

TEST_F(DownloadCommand, AHostileZipDeliversOnlyItsGoodEntries) {
    test_support::TempDir work;
    const std::string zip = (work.path() / "bad.zip").string();
    ASSERT_TRUE(net_test::WriteZip(zip, net_test::HostileEntries()));
    server.Route("/bad.zip", HttpTestResponse::Body(net_test::ReadBytes(zip)));
    // Target -5 unpacks only the archive's good entries below "In/Deep/". The entries that try to
    // leave the folder land neither beside "Deep" nor in the game folder itself.
    ASSERT_EQ(Play({Download(server.Url("/bad.zip"), "In/Deep/", kWait, -5)}), 0);
    EXPECT_EQ(FilesBelow(game->PathOf("In")),
              (std::vector<std::string>{"Deep", "Deep/good", "Deep/good/one.txt", "Deep/two.txt"}));
    EXPECT_FALSE(fs::exists(game->PathOf("In/escape.txt")));
    EXPECT_FALSE(fs::exists(game->PathOf("escape2.txt")));
}

TEST_F(DownloadCommand, ProgressIsPublishedFrameByFrame) {
    // The server stops after 400 of 1000 bytes until ReleasePause, which freezes the transfer
    // mid-way for one whole frame.
    server.Route("/slow.bin", HttpTestResponse::Body(std::string(1000, 's')).PauseAfter(400));
    std::vector<std::array<int32_t, 3>> seen;  // bytes, length, state after each frame
    test_support::FrameCallbacks callbacks;
    // This callback replaces the default wait, so frame 2 waits for both the server's pause and
    // the worker's 400th byte. That makes frame 2 publish exactly 400 bytes, and frame 3 waits for
    // the end.
    callbacks.before_frame = [&](int frame) {
        if (frame == 2) {
            // ASSERT_TRUE inside the lambda only leaves the lambda, but the failure is still
            // recorded for the test.
            ASSERT_TRUE(server.WaitForPause());
            WaitForBytes(400);
        }
        if (frame == 3) {
            server.ReleasePause();
            WaitForWorker();
        }
    };
    // Index 0 holds bytes, index 1 the length and index 5 the state of the published progress.
    callbacks.after_frame = [&](int) {
        seen.push_back({Game().control.DownloadProgress[0], Game().control.DownloadProgress[1],
                        Game().control.DownloadProgress[5]});
    };
    ASSERT_EQ(Play({Download(server.Url("/slow.bin"), "slow.bin")}, 3, callbacks), 0);
    ASSERT_EQ(seen.size(), 3u);
    // seen[0] is not checked, since frame 1 only starts the transfer. At frame 2 the state 0 means
    // running: 400 of 1000 bytes.
    EXPECT_EQ(seen[1], (std::array<int32_t, 3>{400, 1000, 0}));
    EXPECT_EQ(seen[2], (std::array<int32_t, 3>{1000, 1000, 1}));
    EXPECT_EQ(game->ReadFile("slow.bin"), std::string(1000, 's'));
}

// The transfer is held at 400 bytes by the server's pause, so it is still running when the event
// writes -1 to the state.
TEST_F(DownloadCommand, WritingMinusOneToTheStateCancels) {
    server.Route("/slow.bin", HttpTestResponse::Body(std::string(1000, 's')).PauseAfter(400));
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [&](int frame) {
        if (frame == 2) {
            ASSERT_TRUE(server.WaitForPause());
        }
    };
    // Flags 0 let the event go on past the download. It waits one frame, then writes -1 to kValue
    // + 48, which cancels the job.
    ASSERT_EQ(Play({Download(server.Url("/slow.bin"), "slow.bin", 0), Cmd(CommandCode::kWait, {1}),
                    Set(kValue + 48, -1)},
                   4, callbacks),
              0);
    // Released only after the run, so the server's paused answer can end. By then the job has
    // already dropped its worker, as the next checks show.
    server.ReleasePause();
    EXPECT_EQ(Value(48), -1);
    EXPECT_EQ(Value(43), -1);
    // After the cancel the job is idle and has no worker, and neither the file nor its temporary
    // exists.
    EXPECT_EQ(Job().Busy, 0);
    EXPECT_FALSE(Job().Worker);
    EXPECT_FALSE(fs::exists(game->PathOf("slow.bin")));
    EXPECT_FALSE(fs::exists(game->PathOf("slow.bin_tmp")));
}

TEST_F(DownloadCommand, TheInterpreterWaitsForTheEnd) {
    // The body pauses after 10 of 100 bytes, so the transfer cannot end until frame 3 releases it.
    server.Route("/slow.bin", HttpTestResponse::Body(std::string(100, 's')).PauseAfter(10));
    std::vector<int32_t> finished;
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [&](int frame) {
        if (frame == 3) {
            server.ReleasePause();
            WaitForWorker();
        }
    };
    // Self variable 1 is read after each frame. It stays 0 while the event is held at the download
    // command, and becomes 1 in the frame whose start saw the worker end.
    callbacks.after_frame = [&](int) { finished.push_back(game->Variable(SelfOf(0, 1))); };
    ASSERT_EQ(Play({Download(server.Url("/slow.bin"), "slow.bin")}, 4, callbacks), 0);
    // Frames 1 and 2 hold the event at the command. In frame 3 the job finishes and the Set runs,
    // and frame 4 keeps the 1.
    EXPECT_EQ(finished, (std::vector<int32_t>{0, 0, 1, 1}));
}

TEST_F(DownloadCommand, ASecondDownloadWhileOneRunsIsRefused) {
    server.Route("/slow.bin", HttpTestResponse::Body(std::string(100, 's')).PauseAfter(10));
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [&](int frame) {
        if (frame == 2) {
            server.ReleasePause();
            WaitForWorker();
        }
    };
    const std::string second = server.Url("/other.txt");
    // The first download (flags 0) is still running when the second is issued in the same frame.
    // The second is refused and shows an error whose second line is its address.
    ASSERT_EQ(Play({Download(server.Url("/slow.bin"), "slow.bin", 0), Download(second, "o.txt")}, 3,
                   callbacks),
              0);
    ASSERT_EQ(game->Errors().size(), 1u);
    EXPECT_EQ(
        game->Errors()[0].line1,
        LookupMessageText("前のインターネット接続が未終了です、以下のURLに接続できませんでした"));
    EXPECT_EQ(game->Errors()[0].line2, second);
    // Only the first address was requested, and its file still arrives whole once released in
    // frame 2.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(game->ReadFile("slow.bin").size(), 100u);
}

TEST_F(DownloadCommand, BadRequestsSendNothing) {
    const std::string safe_path_error = LookupMessageText(
        "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
    struct Case {
        std::string url;
        std::string path;
        std::string first_line;  // empty: no message
    };
    // Three outcomes are covered. Paths that leave the game folder give the path message.
    // Addresses that are not http(s), or not addresses at all, are dropped without a message.
    // Addresses without a usable last name, including the backslash ".." one, give the file-name
    // message.
    const Case cases[] = {
        {server.Url("/a.txt"), "../a.txt", safe_path_error},
        {server.Url("/a.txt"), "C:/a.txt", safe_path_error},
        {server.Url("/a.txt"), "/etc/a.txt", safe_path_error},
        {"ftp://127.0.0.1/a.txt", "a.txt", ""},
        {"file:///etc/passwd", "a.txt", ""},
        {"x", "a.txt", ""},
        {"noslash", "a.txt", LookupMessageText("URLにファイル名が指定されていません")},
        {server.Url("/..\\..\\evil"), "d/",
         LookupMessageText("URLにファイル名が指定されていません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " -> " + c.path);
        game.reset();
        game = std::make_unique<test_support::FrameDriver>(
            Game(json::array({RunOnce(json::array({Download(c.url, c.path), Set(Self(1), 1)}))})));
        ASSERT_EQ(game->Run(3, EndEachTransferBeforeTheNextFrame()), 0);
        // The event still runs on to its final Set after each refusal.
        EXPECT_EQ(game->Variable(SelfOf(0, 1)), 1);
        EXPECT_EQ(FirstLines(), c.first_line.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.first_line});
        // Only "not 1" is required, since a refused request need not touch the state.
        EXPECT_NE(game->Variable(kValue + 48), 1);
    }
    // Checked once after the loop: none of the eight cases sent anything.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DownloadCommand, ATargetThroughALinkOutOfTheGameFolderSendsNothing) {
    test_support::TempDir outside;
    // Both targets go through the link "out": one names a file directly below it, the other a
    // folder that does not exist yet. Each is refused with its own error.
    game = std::make_unique<test_support::FrameDriver>(Game(
        json::array({RunOnce(json::array({Download(server.Url("/a.txt"), "out/a.txt"),
                                          Download(server.Url("/a.txt"), "out/new/a.txt")}))})));
    // The link needs the driver's PathOf, so it is made after the driver and before Run.
    std::filesystem::create_directory_symlink(outside.path(), game->PathOf("out"));
    ASSERT_EQ(game->Run(3, EndEachTransferBeforeTheNextFrame()), 0);
    EXPECT_EQ(FirstLines().size(), 2u);
    EXPECT_TRUE(server.Requests().empty());
    // Nothing was written through the link into the outside folder.
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
}

// No thread can be made for the worker: the download fails as without a connection, says so,
// and the event goes on.
TEST_F(DownloadCommand, WithoutAThreadTheDownloadFailsAndSaysSo) {
    server.Route("/a.txt", HttpTestResponse::Body("file contents"));
    // The worker's failure notice goes to standard error, which is captured here to check its
    // wording.
    testing::internal::CaptureStderr();
    int result = 0;
    {
        // Scoped to Play alone, so thread creation works again for the checks below.
        test_support::NoNewThreads no_threads;
        result = Play({Download(server.Url("/a.txt"), "a.txt")});
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(result, 0);
    EXPECT_NE(said.find("no thread could be made; the download fails"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(game->PathOf("a.txt")));
    // The outcome matches a failed connection: state -1, no file and no request, yet no error is
    // shown and the event finishes.
    EXPECT_EQ(Value(48), -1);
    EXPECT_EQ(Finished(), 1);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(game->Errors().empty());
}

TEST_F(DownloadCommand, TheBrowserTargetOpensOnlyWebAddresses) {
    // Target -4 hands the address to the backend's browser opener. Only the https address is
    // opened; the javascript one gives an error carrying it in its second line.
    ASSERT_EQ(Play({Download("https://example.com/page?q=1", "", 0, -4),
                    Download("javascript:alert(1)", "", 0, -4)}),
              0);
    EXPECT_EQ(game->Backend().OpenedUrls(),
              std::vector<std::string>{"https://example.com/page?q=1"});
    ASSERT_EQ(game->Errors().size(), 1u);
    EXPECT_EQ(game->Errors()[0].line2, "javascript:alert(1)");
    // This target never makes an HTTP request of its own.
    EXPECT_TRUE(server.Requests().empty());
}

TEST(DownloadHttps, TrustedAuthorityOnlyAndTheRightName) {
    test_support::TempDir certificates;
    ASSERT_TRUE(test_support::MakeTestCertificates(certificates.path().string()));
    HttpTestServer server(
        test_support::HttpTestTls{(certificates.path() / "server-chain.pem").string(),
                                  (certificates.path() / "server-key.pem").string()});
    server.Route("/s.txt", HttpTestResponse::Body("secure"));
    struct Case {
        std::string host;
        bool trust;
        bool arrives;
    };
    for (const Case& c : {Case{"localhost", false, false}, Case{"localhost", true, true},
                          Case{"127.0.0.1", true, false}}) {
        SCOPED_TRACE(c.host + (c.trust ? " trusted" : " untrusted"));
        // A local driver per case, destroyed at the end of each loop turn, since this test has no
        // fixture.
        test_support::FrameDriver game(Game(json::array(
            {RunOnce(json::array({Download(server.Url("/s.txt", c.host), "s.txt")}))})));
        test_support::FrameCallbacks callbacks = EndEachTransferBeforeTheNextFrame();
        // The extra authority file is set at frame 1, and only for the trusted cases; c and
        // certificates are captured by reference and outlive the run.
        callbacks.before_frame = [&, inner = callbacks.before_frame](int frame) {
            if (frame == 1 && c.trust) {
                GameDownloadSettings().ExtraCaFile = (certificates.path() / "ca.pem").string();
            }
            inner(frame);
        };
        ASSERT_EQ(game.Run(3, callbacks), 0);
        EXPECT_EQ(game.ReadFile("s.txt"), c.arrives ? "secure" : "");
        EXPECT_EQ(game.Variable(kValue + 48), c.arrives ? 1 : -1);
    }
}

}  // namespace
