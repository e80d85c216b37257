// The lines of a message box the kit draws itself: English breaks between words, a word wider
// than the box and text written without spaces break between characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kit/backend/wrap_box_text.h"
#include "kit/box_text_progress.h"

namespace {

using box_text_progress::Bounded;
using box_text_progress::EndsSoon;
using box_text_progress::IsWholeUtf8;
using box_text_progress::MeasureLimit;

// A face of fixed widths: 8 pixels for each character of one byte, 16 for any other (the
// full-width characters of Japanese text), so a box 80 pixels wide holds ten letters or five
// kana.
int FixedWidth(std::string_view text) {
    int width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) width += 8;
        if (byte >= 0xC0) width += 16;
    }
    return width;
}

// The same widths for whole characters, but a character of several bytes is measured a share
// for each of its bytes (4 pixels for each continuation byte, the rest of 16 for its lead byte),
// so that a line cut inside a character is narrower than one that keeps the character whole.
int ByteWidth(std::string_view text) {
    int width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        width += byte < 0x80 ? 8 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 8 : byte >= 0xC0 ? 12 : 4;
    }
    return width;
}

// WrapBoxText with `face`, made to end: a loop that stops advancing fails the test at once.
std::vector<std::string> Wrap(std::string_view text, int max_width, const kit::TextWidth& face,
                              size_t max_lines = std::numeric_limits<size_t>::max()) {
    const kit::TextWidth bounded = Bounded(face, MeasureLimit(text.size()));
    return EndsSoon([&] { return kit::WrapBoxText(text, max_width, bounded, max_lines); });
}

TEST(WrapBoxText, BreaksBetweenWordsAndInsideOnlyWhatCannotFit) {
    struct Case {
        const char* what;
        const char* text;
        int max_width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"English breaks at the space before the word that does not fit",
         "Try the following",
         80,
         {"Try the", "following"}},
        {"a word that fits on the next line goes there whole",
         "change it to SoftModeFlag=1",
         120,
         {"change it to", "SoftModeFlag=1"}},
        {"the spaces at a break are dropped", "abcd     efgh", 48, {"abcd", "efgh"}},
        {"a word wider than the box breaks where it reaches the edge",
         "ab abcdefghijklmn",
         80,
         {"ab", "abcdefghij", "klmn"}},
        {"Japanese breaks between any two characters",
         "あいうえおかきくけこさ",
         80,
         {"あいうえお", "かきくけこ", "さ"}},
        {"a word runs on into Japanese, which breaks after it",
         "xy Game.iniに書き込めません",
         80,
         {"xy", "Game.iniに", "書き込めま", "せん"}},
        {"line breaks are kept, CR dropped, and empty lines stay",
         "first\r\n\r\nlast",
         400,
         {"first", "", "last"}},
        {"spaces that begin a line stay", "\r\n  C:/game/Data/", 400, {"", "  C:/game/Data/"}},
        {"spaces that begin a line stay only before the first piece of a word they begin",
         "  abcdefghijklmn",
         80,
         {"  abcdefgh", "ijklmn"}},
        {"a character wider than the box still takes a line", "あい", 8, {"あ", "い"}},
        {"an empty text is one empty line", "", 80, {""}},
        // Room for a share of the next character is not room for it.
        {"Japanese in a box a little wider than five characters",
         "あいうえおかき",
         88,
         {"あいうえお", "かき"}},
        {"a word wider than the box breaks before a character that does not fit whole",
         "abcdefghi\u00e9xyz",
         84,
         {"abcdefghi", "\u00e9xyz"}},
        // From the CJK radicals (U+2E80) on, the characters of U+2000 to U+2FFF break anywhere;
        // the signs before them (here the euro sign) are part of a word.
        {"CJK radicals break between any two characters",
         "ab \u2e80\u2e81\u2e82\u2e83\u2e84",
         80,
         {"ab \u2e80\u2e81\u2e82", "\u2e83\u2e84"}},
        {"a sign of U+2000 to U+2E7F stays in its word", "ab 12\u20ac34", 64, {"ab", "12\u20ac34"}},
    };
    // Both faces measure whole characters alike, so the lines are the same.
    for (const kit::TextWidth& face : {kit::TextWidth(FixedWidth), kit::TextWidth(ByteWidth)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::vector<std::string> lines = Wrap(c.text, c.max_width, face);
            EXPECT_EQ(lines, c.lines);
            for (const std::string& line : lines) EXPECT_TRUE(IsWholeUtf8(line)) << line;
        }
    }
}

TEST(WrapBoxText, MakesOnlyTheFirstLinesAskedFor) {
    const std::string text = "one two three four five six seven";
    const std::vector<std::string> all = Wrap(text, 80, FixedWidth);
    ASSERT_EQ(all.size(), 4u);
    for (size_t limit = 0; limit <= 5; ++limit) {
        SCOPED_TRACE(limit);
        const std::vector<std::string> first = Wrap(text, 80, FixedWidth, limit);
        const std::vector<std::string> expected(all.begin(),
                                                all.begin() + std::min(limit, all.size()));
        EXPECT_EQ(first, expected);
    }
    // Across the text's own line breaks too.
    EXPECT_EQ(Wrap("a\nb\nc", 80, FixedWidth, 2), (std::vector<std::string>{"a", "b"}));
}

TEST(WrapBoxText, ALongWordIsMeasuredOnlyAsFarAsTheLinesAskedFor) {
    // A word of 20,000 letters: three lines of ten letters measure it about three times, not
    // once for each of its 2,000 lines.
    const std::string word(20'000, 'x');
    size_t measured = 0;
    const auto counting = [&](std::string_view line) {
        measured += line.size();
        return FixedWidth(line);
    };
    const std::vector<std::string> lines = Wrap(word, 80, counting, 3);
    EXPECT_EQ(lines, (std::vector<std::string>(3, std::string(10, 'x'))));
    EXPECT_LT(measured, 4 * word.size());
}

}  // namespace
