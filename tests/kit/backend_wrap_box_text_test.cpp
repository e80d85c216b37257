// The lines of a message box the kit draws itself: English breaks between words, a word wider
// than the box and text written without spaces break between characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "kit/backend/wrap_box_text.h"

namespace {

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
        {"a character wider than the box still takes a line", "あい", 8, {"あ", "い"}},
        {"an empty text is one empty line", "", 80, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kit::WrapBoxText(c.text, c.max_width, FixedWidth), c.lines);
    }
}

TEST(WrapBoxText, MakesOnlyTheFirstLinesAskedFor) {
    const std::string text = "one two three four five six seven";
    const std::vector<std::string> all = kit::WrapBoxText(text, 80, FixedWidth);
    ASSERT_EQ(all.size(), 4u);
    for (size_t limit = 0; limit <= 5; ++limit) {
        SCOPED_TRACE(limit);
        const std::vector<std::string> first = kit::WrapBoxText(text, 80, FixedWidth, limit);
        const std::vector<std::string> expected(all.begin(),
                                                all.begin() + std::min(limit, all.size()));
        EXPECT_EQ(first, expected);
    }
    // Across the text's own line breaks too.
    EXPECT_EQ(kit::WrapBoxText("a\nb\nc", 80, FixedWidth, 2), (std::vector<std::string>{"a", "b"}));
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
    const std::vector<std::string> lines = kit::WrapBoxText(word, 80, counting, 3);
    EXPECT_EQ(lines, (std::vector<std::string>(3, std::string(10, 'x'))));
    EXPECT_LT(measured, 4 * word.size());
}

}  // namespace
