// The lines of a message box the kit draws itself: English breaks between words, a word wider
// than the box and text written without spaces break between characters.

#include <gtest/gtest.h>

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

}  // namespace
