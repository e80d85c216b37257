#include "core/text/text_encoding.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kit/backend/backend.h"
#include "messages/message_language.h"

namespace {

TEST(TextEncoding, LocaleNamesSelectCodePages) {
    struct Case {
        const char* locale;
        int code_page;
    };
    const Case cases[] = {
        {"jpn_jpn.932", 932}, {"KOR_KOR.949", 949},   {"cht_hkg.950", 950},
        {"chs_chn.936", 936}, {"DEU_DEU.1252", 1252}, {"", 0},
        {"nodot", 0},         {"a.b.932", 0},         {"x.65001junk", 65001},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePageOfLocaleName(c.locale), c.code_page) << c.locale;
    }
}

TEST(TextEncoding, CurrentLocaleFollowsCodePageIndex) {
    int saved = CodePageIndex();
    SetCodePageIndex(2);
    EXPECT_EQ(CurrentLocaleName(), "KOR_KOR.949");
    SetCodePageIndex(1);
    EXPECT_EQ(CurrentLocaleName(), "jpn_jpn.932");
    SetCodePageIndex(saved);
}

TEST(TextEncoding, ConvertersGoThroughTheNamedCodePage) {
    EXPECT_EQ(CodePageToWide("jpn_jpn.932", "\x82\xa0\x81\x60\\"), u"\u3042\uff5e\\");
    EXPECT_EQ(CodePageToUtf8("jpn_jpn.932", "\x82\xa0"), "\xe3\x81\x82");
    EXPECT_EQ(Utf8ToCodePage("jpn_jpn.932", "\xe3\x81\x82"), "\x82\xa0");
    EXPECT_EQ(CodePageToUtf8("KOR_KOR.949", "\xb0\xa1"), "\xea\xb0\x80");
    EXPECT_EQ(CodePageToUtf8("ENU_USA.1252", "\xe9"), "\xc3\xa9");
    EXPECT_EQ(CodePageToUtf8("jpn_jpn.932", ""), "");
}

TEST(TextEncoding, WideToCodePageDropsOnlyALeadingMarkBeforeText) {
    EXPECT_EQ(WideToCodePage("jpn_jpn.932", u"\ufeffA"), "A");
    EXPECT_EQ(WideToCodePage("jpn_jpn.932", u"\ufffeA"), "A");
    EXPECT_EQ(WideToCodePage("jpn_jpn.932", u"A\ufeff"), "A?");
    // A lone mark is converted, not dropped; code page 932 has no character for it.
    EXPECT_EQ(WideToCodePage("jpn_jpn.932", u"\ufeff"), "?");
}

TEST(TextEncoding, EncodedConversionKeepsDisplayCodes) {
    const std::string locale = "jpn_jpn.932";
    // 0x01, L = 15, then 14 more bytes: copied unchanged, the kana around it converted.
    std::string token = "\x01\x0f\x05" + std::string(13, '\x82');
    std::string text = "\x82\xa0" + token + "\x82\xa2";
    EXPECT_EQ(CodePageToUtf8Encoded(text, locale), "\xe3\x81\x82" + token + "\xe3\x81\x84");

    // Two tokens back to back, and one at the very start.
    std::string two = std::string("\x01\x02\x01\x01\x03\x10\x20", 7) + "a";
    EXPECT_EQ(CodePageToUtf8Encoded(two, locale), two);

    // A byte 0x01 followed by 16 or more: the whole text converts as plain code-page text.
    std::string plain =
        "\x82\xa0\x01\x10"
        "b";
    EXPECT_EQ(CodePageToUtf8Encoded(plain, locale), CodePageToUtf8(locale, plain));

    // A token cut off by the end of the text is copied as far as it goes; nothing is read
    // beyond the text.
    EXPECT_EQ(CodePageToUtf8Encoded(std::string("a\x01\x05\x07", 4), locale),
              std::string("a\x01\x05\x07", 4));
    EXPECT_EQ(CodePageToUtf8Encoded(std::string("a\x01", 2), locale), std::string("a\x01", 2));

    // Without tokens it is the plain converter.
    EXPECT_EQ(CodePageToUtf8Encoded("\x82\xa0", locale), "\xe3\x81\x82");
}

TEST(TextEncoding, Utf8AndWideConvertBothWays) {
    EXPECT_EQ(Utf8ToWide("a\xe3\x81\x82"), u"a\u3042");
    EXPECT_EQ(WideToUtf8(u"a\u3042"), "a\xe3\x81\x82");
    EXPECT_EQ(Utf8ToWide("a\xff"), u"a\ufffd");
}

TEST(TextEncoding, IsValidUtf8) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"abc", true},
        {"\xe3\x81\x82", true},
        {"\xf0\x9f\x98\x80", true},
        {"\xc0\xaf", true},      // overlong forms are not rejected
        {"\xed\xa0\x80", true},  // nor are surrogates
        {"\x80", false},         // continuation byte as lead
        {"\xf8\x80\x80\x80\x80", false},
        {"\xe3\x81", false},  // cut off
        {"\xe3\x81"
         "a",
         false},
        {std::string("\xc3\0", 2), false},  // NUL inside a sequence
        {std::string("a\0\xff", 3), true},  // the text ends at its NUL
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
    }
}

TEST(TextEncoding, TextDisplayWidth) {
    struct Case {
        std::string text;
        int width;
    };
    const Case cases[] = {
        {"abc", 3},
        {"\xe3\x81\x82", 2},  // kana
        {"\xef\xbd\xb1", 1},  // half-width katakana
        {"\xef\xbe\x9f", 1},
        {"\xef\xbf\x9f", 1},    // last of the half-width forms
        {"\xef\xbd\xa5", 2},    // U+FF65 is not counted as half-width
        {"\xef\xbf\xa0", 2},    // U+FFE0 full-width cent sign
        {"\na", 2},             // a control byte joins the next character
        {"a\n", 1},             // trailing control bytes count nothing
        {"\n\xef\xbd\xb1", 2},  // the span then starts with the control byte
        {"\xc3\xa9", 2},
        {"\xf0\x9f\x98\x80", 2},
        {"", 0},
        {"\xe3", 2},  // cut-off sequence still counts as one span
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextDisplayWidth(c.text), c.width) << testing::PrintToString(c.text);
    }
}

TEST(TextEncoding, TruncateToWidth) {
    struct Case {
        std::string text;
        unsigned width;
        bool dots;
        std::string expected;
    };
    const Case cases[] = {
        {"abcdef", 4, true, "abcd.."},
        {"abcdef", 4, false, "abcd"},
        {"abcd", 4, true, "abcd"},
        {"a\xe3\x81\x82", 2, true, "a"},  // the kana was the last character: no dots
        {"a\xe3\x81\x82"
         "b",
         2, true, "a.."},
        {"a\nb\r\nc", 3, true, "a\nb\r\nc"},  // line feeds take no columns
        {"\xef\xbd\xb1\xef\xbd\xb2x", 2, true, "\xef\xbd\xb1\xef\xbd\xb2.."},
        {"\xef\xbd\xa1z", 2, false, "\xef\xbd\xa1z"},  // U+FF61 is half-width here
        {"abc", 0, true, ".."},
        {"", 5, true, ""},
        {"\xe3\x81", 5, false, "\xe3\x81"},  // a cut-off character is taken as it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateToWidth(c.text, c.width, c.dots), c.expected)
            << testing::PrintToString(c.text) << " width " << c.width;
    }
}

TEST(TextEncoding, IntToText) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(-42), "-42");
    EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToText(INT32_MAX), "2147483647");
}

TEST(TextEncoding, ReplaceAllNeverSearchesInsertedText) {
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("abcabc", "bc", ""), "aa");
    EXPECT_EQ(ReplaceAll("x//y", "//", "/"), "x/y");
    EXPECT_EQ(ReplaceAll("///", "//", "/"), "//");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    // Texts without a match come back whole, one shorter than the search and the empty one too
    // (in this order: a search that went on past the end fails at once on the first).
    EXPECT_EQ(ReplaceAll("x", "abc", "y"), "x");
    EXPECT_EQ(ReplaceAll("", "a", "b"), "");
    EXPECT_EQ(ReplaceAllW(u"", u"\u3042", u"c"), u"");
    EXPECT_EQ(ReplaceAllW(u"\u3042b\u3042", u"\u3042", u"c"), u"cbc");
}

TEST(TextEncoding, EncodeBase64) {
    struct Case {
        std::string bytes;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeBase64(c.bytes.data(), c.bytes.size()), c.encoded);
    }
    std::string long_input(100, 'x');
    EXPECT_EQ(EncodeBase64(long_input.data(), long_input.size()).find('\n'), std::string::npos);
}

TEST(TextEncoding, UrlEncode) {
    EXPECT_EQ(UrlEncode("a b&c/\xc3\xa9"), "a+b&c%2F%C3%A9");
    EXPECT_EQ(UrlEncode("AZaz09&*-.=_"), "AZaz09&*-.=_");
    EXPECT_EQ(UrlEncode("~?+\n"), "%7E%3F%2B%0A");
}

TEST(TextEncoding, IsMovieFile) {
    struct Case {
        const char* name;
        bool movie;
    };
    const Case cases[] = {
        {"op.MP4", true}, {"a.Ogv", true},  {"x.avi", true}, {"x.mpg", true},   {".ogv", true},
        {"mp4", false},   {"a.mp3", false}, {"amp4", false}, {"a.mpeg", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsMovieFile(c.name), c.movie) << c.name;
    }
}

TEST(TextEncoding, Clipboard) {
    EXPECT_FALSE(SetClipboardText(""));
    ASSERT_TRUE(SetClipboardText("a\xe3\x81\x82"));
    EXPECT_EQ(GetClipboardText(), u"a\u3042");
    EXPECT_EQ(kit::CurrentBackend().GetClipboardText(), "a\xe3\x81\x82");
    // An empty text leaves the clipboard as it was.
    EXPECT_FALSE(SetClipboardText(""));
    EXPECT_EQ(GetClipboardText(), u"a\u3042");
}

}  // namespace
