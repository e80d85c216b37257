// The parts of a request worked out from the event's texts: the file name of an address, the
// POST data and its type, and the destination below the program folder.

#include "net/download/download_request.h"

#include <gtest/gtest.h>

namespace {

TEST(DownloadRequest, FileNameFromTheAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/a/b.txt", "b.txt"},
        {"http://h/a/b.txt?x=/y/z", "b.txt"},
        {"http://h/dir/", "index.htm"},
        {"http://h/dir/?q=1", "index.htm"},
        {"x", "index.htm"},
        {"http://h", "h"},
        {"noslash", ""},
        {"/rooted", ""},
        {"http://h/..", ""},
        {"http://h/.", ""},
        {"http://h/..\\..\\evil", ""},
    };
    // The query is ignored even when it holds slashes. A trailing slash, or a bare word with no
    // scheme such as "x", gives index.htm, and a host alone gives the host. Other names without a
    // usable last part give an empty name: "noslash", a rooted path, ".", "..", and a backslash
    // "..".
    for (const auto& [url, name] : cases) EXPECT_EQ(FileNameFromUrl(url), name) << url;
}

TEST(DownloadRequest, PostData) {
    struct Case {
        std::string text;
        std::string type;
        std::string body;
    };
    // The type is taken only when <<CONTENT>> comes before <<CONTENT_END>>. Otherwise the whole
    // text is the body, sent as form data. The explicit length 8 keeps the zero byte in the input,
    // and the body stops at it: "cut".
    const Case cases[] = {
        {"a=1&b=2", "application/x-www-form-urlencoded", "a=1&b=2"},
        {"pre<<CONTENT>>text/xml<<CONTENT_END>><x/>", "text/xml", "<x/>"},
        {"<<CONTENT>>text/xml", "application/x-www-form-urlencoded", "<<CONTENT>>text/xml"},
        {"<<CONTENT_END>>x<<CONTENT>>t", "application/x-www-form-urlencoded",
         "<<CONTENT_END>>x<<CONTENT>>t"},
        {std::string("cut\0here", 8), "application/x-www-form-urlencoded", "cut"},
    };
    for (const Case& c : cases) {
        const PostData post = ParsePostText(c.text);
        EXPECT_EQ(post.content_type, c.type) << c.text;
        EXPECT_EQ(post.body, c.body) << c.text;
    }
}

TEST(DownloadRequest, DestinationBelowTheProgramFolder) {
    // Backslashes become slashes, and a leading slash or a doubled slash in the path collapses
    // into the base, so "/a//b.txt" lands at "/game/a/b.txt".
    EXPECT_EQ(DestinationPath("/game/", "Data\\Down/"), "/game/Data/Down/");
    EXPECT_EQ(DestinationPath("/game/", "/a//b.txt"), "/game/a/b.txt");
    // A path names a folder when it ends in either separator.
    EXPECT_TRUE(NamesFolder("a/"));
    EXPECT_TRUE(NamesFolder("a\\"));
    EXPECT_FALSE(NamesFolder("a/b"));
}

}  // namespace
