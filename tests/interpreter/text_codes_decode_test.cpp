// Decoding, stripping, searching and the conversion of older two-byte tokens, including texts
// whose tokens are cut off or lie about their length.

#include <gtest/gtest.h>

#include "interpreter/text/message_text.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter/variables_fake_host.h"

namespace {

using testing_world::FakeHost;

std::string B(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

std::string Expand(const std::string& text) {
    FakeHost host;
    VariableStore store(&host);
    return ExpandMessageText(store, text, -1, -1, 2);
}

TEST(Decode, Table) {
    struct Row {
        std::string encoded;
        std::string decoded;
    };
    const Row rows[] = {
        {B({1, 2, 21}), "<R>"},
        {B({1, 5, 3, 0x0E, 0x10, 1}), ""},
        {B({1, 2, 1}) + "v[1]", "\\v[1]"},
        {"a" + B({1, 2}), "a"},  // cut after its length
        {B({1, 6, 2, 0x0E, 0x0E, 0x15, 1}), B({1, 6, 2, 0x0E, 0x0E, 0x15, 1})},  // stays
        {B({1, 5, 4, 0x18, 0x0E, 1}), ""},  // \m[ is dropped too
        {B({1, 5, 37, 0x0E, 0x1D, 0x35}) + "x", "x"},
        {B({1, 5, 3}), ""},                  // six-byte token cut short
        {B({1, 2, 99}) + "z", "z"},          // unknown simple code
        {B({1, 1, 2, 21}), B({1}) + "<R>"},  // a lead byte then a token
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DecodeMessageText(row.encoded), row.decoded);
    }
}

TEST(Decode, RoundTripsEveryParameterlessCode) {
    const std::string text =
        "\\\\\\E\\N\\r[漢,かん]\\<\\.\\!\\^<L><C><R>\\img[a.png]\\A+\\A-\\>\\imgS[b]\\sh+\\sh-";
    // The escaped backslash comes back as the single backslash it stands for.
    EXPECT_EQ(DecodeMessageText(Expand(text)), text.substr(1));
}

TEST(Decode, OneLineWritesLineFeeds) {
    EXPECT_EQ(DecodeMessageTextOneLine("a\nb" + B({1, 2, 5})), "a\\nb\\E");
}

TEST(Unescape, OnlyBackslashTokensChange) {
    EXPECT_EQ(UnescapeBackslashTokens(B({1, 2, 1}) + "\\x" + B({1, 2, 5})), "\\\\x" + B({1, 2, 5}));
}

TEST(Strip, Table) {
    EXPECT_EQ(StripMessageText(Expand("A\\c[2]B\\r[漢字,かんじ]C\\img[x.png]D\\\\E")),
              "AB漢字CD\\E");
    EXPECT_EQ(StripMessageText(Expand("\\r[no comma")), "no comma");
    EXPECT_EQ(StripMessageText(Expand("\\img[never closed")), "");
    EXPECT_EQ(StripMessageText("a" + B({1, 200, 2})), "a");  // length past the end
    EXPECT_EQ(StripMessageText("a" + B({1})), "a");
}

TEST(Find, StepsOverTokens) {
    const std::string color = B({1, 6, 2, 0x0E, 0x0E, 0x15, 1});
    const std::string text = color + "\x15" + "abc";
    EXPECT_EQ(FindInMessageText(text, "\x15", 0), 7);
    EXPECT_EQ(FindInMessageText(text, "bc", 0), 9);
    EXPECT_EQ(FindInMessageText(text, "bc", 10), -1);
    EXPECT_EQ(FindInMessageText(text, "", 0), -1);
    EXPECT_EQ(FindInMessageText(text, B({1, 6}), 0), 0);  // a token searched for itself
    EXPECT_EQ(FindInMessageText(text,
                                "\x15"
                                "abc",
                                0),
              7);  // long patterns are plain
    EXPECT_EQ(FindInMessageText(text, "c", 99), -1);
    EXPECT_EQ(FindInMessageText("x" + B({1, 250}), "y", 0), -1);
}

TEST(OldTokens, Table) {
    struct Row {
        std::string old;
        std::string current;
    };
    const Row rows[] = {
        {"plain", "plain"},
        {B({1, 1}) + "x", B({1, 2, 1}) + "x"},
        {B({1, 31}) + "x", B({1, 2, 1}) + "x"},
        {B({1, 2, 0x0E, 0x0E, 0x15, 1}) + "x", B({1, 6, 2, 0x0E, 0x0E, 0x15, 1}) + "x"},
        {B({1, 3, 0x0E, 0x10, 1}), B({1, 5, 3, 0x0E, 0x10, 1})},
        {B({1, 7, 0x14}) + "y", B({1, 3, 7, 0x14}) + "y"},
        {B({1, 17, 0x10, 1}), B({1, 4, 17, 0x10, 1})},
        {B({1, 21}), B({1, 2, 21})},
        {B({1, 8}) + "z", B({1, 8}) + "z"},     // not an old code: left alone
        {B({1, 2, 0x0E}), B({1, 6, 2, 0x0E})},  // cut short: as much as there is
        {B({1}), B({1})},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ConvertOldControlTokens(row.old), row.current);
    }
}

TEST(Scan, ReportsNumbersAndPositions) {
    const MessageCodes codes = ScanMessageCodes("a\\v[1]\\c[2]\r<L>\\\\\\q", false);
    EXPECT_EQ(codes.numbers, (std::vector<int>{10, 101, 100, 123, 1, 2}));
    EXPECT_EQ(codes.positions, (std::vector<size_t>{1, 6, 11, 12, 15, 17}));
    const MessageCodes values = ScanMessageCodes("a\\v[1]\\c[2]\r<L>\\\\\\q\\sysS[1]", true);
    EXPECT_EQ(values.numbers, (std::vector<int>{10, 41}));
}

TEST(Scan, HeadsSharingALetter) {
    const std::pair<const char*, int> heads[] = {
        {"\\cself[", 31}, {"\\cE[", 141},  {"\\cS[", 144}, {"\\cdb[", 51},    {"\\sdb[", 52},
        {"\\self[", 30},  {"\\sh+", 148},  {"\\sp[", 114}, {"\\space[", 122}, {"\\sys[", 40},
        {"\\sysS[", 41},  {"\\img[", 127}, {"\\iS[", 137}, {"\\imgS[", 142},  {"\\isize[", 145},
        {"\\font[", 102}, {"\\f+[", 147},  {"\\mx[", 130}, {"\\my[", 131},    {"\\v9[", 19},
        {"\\udb[", 50},   {"\\pic[", 150}, {"\\wE[", 143}, {"\\bx[", 146},    {"\\ax[", 135},
    };
    for (const auto& [head, number] : heads) {
        const MessageCodes codes = ScanMessageCodes(head, false);
        ASSERT_FALSE(codes.numbers.empty()) << head;
        EXPECT_EQ(codes.numbers[0], number) << head;
    }
    // A head cut off by the end of the text is no escape.
    EXPECT_TRUE(ScanMessageCodes("\\sysS", false).numbers.empty());
}

// The search byte by byte as the format defines it: tokens are stepped over whole unless the
// pattern itself begins with a token's lead byte.
int32_t FindByteByByte(std::string_view text, std::string_view pattern, size_t pos) {
    if (pattern.empty()) return -1;
    while (pos + pattern.size() <= text.size()) {
        if (pattern.size() <= 3 && text[pos] == '\x01' && pattern[0] != '\x01') {
            const size_t span = pos + 1 < text.size() ? uint8_t(text[pos + 1]) + size_t{1} : 1;
            pos += span;
            continue;
        }
        if (text.compare(pos, pattern.size(), pattern) == 0) return int32_t(pos);
        ++pos;
    }
    return -1;
}

TEST(TextCodesSearch, AgreesWithTheByteByByteSearchOnMixedTexts) {
    // Texts of plain bytes and tokens of every short length, patterns that also occur inside
    // tokens and that run from plain text into a token.
    const char alphabet[] = {'a', 'b', '\x01', '\x02', '\x03'};
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const size_t length = next() % 24;
        for (size_t i = 0; i < length; ++i) text += alphabet[next() % 5];
        std::string pattern;
        const size_t pattern_length = 1 + next() % 4;
        for (size_t i = 0; i < pattern_length; ++i) pattern += alphabet[next() % 5];
        const size_t start = next() % 6;
        ASSERT_EQ(FindInMessageText(text, pattern, int32_t(start)),
                  FindByteByByte(text, pattern, start))
            << testing::PrintToString(text) << " " << testing::PrintToString(pattern) << " "
            << start;
    }
}

// Every match removed as the string command once removed them: the first match from the start,
// again and again until none is left.
std::string RemoveMatchByMatch(std::string text, const std::string& pattern) {
    for (int32_t at = FindInMessageText(text, pattern, 0); at >= 0;
         at = FindInMessageText(text, pattern, 0)) {
        text.erase(size_t(at), pattern.size());
    }
    return text;
}

// The decoding as it was once done: the first 01 02 token of the whole text, or when there is
// none the first 01 05 token, until neither is left.
std::string DecodeTokenByToken(std::string text) {
    const auto find_pair = [&text](char second) {
        for (size_t pos = 0; pos + 1 < text.size(); ++pos) {
            if (text[pos] == '\x01' && text[pos + 1] == second) return pos;
        }
        return std::string::npos;
    };
    while (true) {
        const size_t simple = find_pair('\x02');
        if (simple != std::string::npos) {
            // A whole three-byte token decodes alone to its printable form.
            const std::string printable =
                simple + 2 < text.size() ? DecodeMessageText(text.substr(simple, 3)) : "";
            // A printable form holds no token; one that did (a decoding that left the token as
            // it was) would be handled here again and again.
            if (printable.find('\x01') != std::string::npos) return "token left: " + text;
            text.replace(simple, std::min<size_t>(3, text.size() - simple), printable);
            continue;
        }
        const size_t five = find_pair('\x05');
        if (five == std::string::npos) return text;
        text.erase(five, std::min<size_t>(6, text.size() - five));
    }
}

// Random texts over a few bytes, so that tokens, matches and the bytes they join meet often.
class RandomTexts {
  public:
    std::string Text(std::string_view alphabet, size_t longest) {
        std::string text;
        const size_t length = Next() % (longest + 1);
        for (size_t i = 0; i < length; ++i) text += alphabet[Next() % alphabet.size()];
        return text;
    }
    uint32_t Next() {
        seed_ = seed_ * 1103515245u + 12345u;
        return (seed_ >> 16) & 0x7fff;
    }

  private:
    uint32_t seed_ = 777;
};

TEST(TextCodesRemove, AgreesWithRemovingTheFirstMatchUntilNoneIsLeft) {
    // Short patterns step over tokens (0x01 and a length); removing a match can join a new
    // one, move a token's length byte or take a token's lead byte with it. Longer patterns and
    // patterns that start with a lead byte are searched plainly.
    RandomTexts random;
    const std::string_view alphabet("ab\x01\x02\x03\x00", 6);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = random.Text(alphabet, 30);
        std::string pattern = random.Text(alphabet, 5);
        if (pattern.empty()) pattern = "a";
        ASSERT_EQ(RemoveFromMessageText(text, pattern), RemoveMatchByMatch(text, pattern))
            << testing::PrintToString(text) << " " << testing::PrintToString(pattern);
    }
    EXPECT_EQ(RemoveFromMessageText("aabbab", "ab"), "");
    EXPECT_EQ(RemoveFromMessageText("xyz", ""), "xyz");
}

TEST(Decode, AgreesWithHandlingTheFirstTokenUntilNoneIsLeft) {
    // Printable forms, dropped codes (a gap that joins the bytes around it into a new token),
    // six-byte tokens whose bytes hold simple tokens, and tokens cut off by the end.
    RandomTexts random;
    const std::string_view alphabet("\x01\x02\x05\x01\x15\x63x", 7);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = random.Text(alphabet, 24);
        ASSERT_EQ(DecodeMessageText(text), DecodeTokenByToken(text))
            << testing::PrintToString(text);
    }
}

}  // namespace
