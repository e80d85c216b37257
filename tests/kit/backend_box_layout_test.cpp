// The kit's own message box laid out within the display: its text wrapped and cut to what the
// display can show, the box centred on the display's usable part and never off it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kit/backend/box_layout.h"
#include "kit/box_text_progress.h"

namespace {

using box_text_progress::Bounded;
using box_text_progress::EndsSoon;
using box_text_progress::IsWholeUtf8;
using box_text_progress::MeasureLimit;

// A face whose letters differ in width, so that a line cut by character count rather than by
// width shows: "i" is 4 pixels, "W" 12, any other character of one byte 8, and any character of
// more bytes (kana, the ellipsis) 16.
int UnevenWidth(std::string_view text) {
    int width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == 'i')
            width += 4;
        else if (c == 'W')
            width += 12;
        else if (byte < 0x80)
            width += 8;
        else if (byte >= 0xC0)
            width += 16;
    }
    return width;
}

// Every character 10 pixels, the ellipsis too.
int EvenWidth(std::string_view text) {
    int width = 0;
    for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 10;
    return width;
}

// A character of three bytes (kana, the ellipsis) 16 pixels, measured a share for each of its
// bytes: 8 for its lead byte, 4 for each other. A line cut inside a character is narrower than
// the same line with the character whole, so a cut that keeps part of a character shows.
int ByteWidth(std::string_view text) {
    int width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        width += byte < 0x80 ? 8 : byte >= 0xC0 ? 8 : 4;
    }
    return width;
}

// One pixel for each character, so that a box's width shows to the pixel.
int PixelWidth(std::string_view text) {
    int width = 0;
    for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
    return width;
}

// LayOutBox made to end: a loop that stops advancing fails the test at once.
kit::BoxLayout LayOut(std::string_view text, int button_count, const kit::BoxRect& area,
                      const kit::TextWidth& face) {
    const kit::TextWidth bounded = Bounded(face, MeasureLimit(text.size()));
    return EndsSoon([&] { return kit::LayOutBox(text, button_count, area, bounded); });
}

// `count` times `piece`.
std::string Repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

const std::string kEllipsis = "\u2026";

bool EndsWithEllipsis(const std::string& line) {
    return line.size() >= kEllipsis.size() &&
           line.compare(line.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis) == 0;
}

// `count` lines "line 1" to "line <count>".
std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + ("line " + std::to_string(i));
    return text;
}

void ExpectInside(const kit::BoxRect& inner, const kit::BoxRect& outer) {
    EXPECT_GE(inner.x, outer.x);
    EXPECT_GE(inner.y, outer.y);
    EXPECT_LE(inner.x + inner.w, outer.x + outer.w);
    EXPECT_LE(inner.y + inner.h, outer.y + outer.h);
}

TEST(BoxLayout, StaysOnTheDisplayWhateverTheText) {
    struct Case {
        const char* what;
        std::string text;
        kit::BoxRect area;
    };
    const Case cases[] = {
        {"a word of 4,096 letters on a screen 1,024 pixels high",
         std::string(4096, 'W'),
         {0, 0, 1280, 1024}},
        {"the same word on a second display below a panel",
         std::string(4096, 'W'),
         {1920, 32, 1024, 736}},
        {"a thousand short lines", NumberedLines(1000), {0, 0, 1024, 768}},
        {"a display narrower than the box's widest text", std::string(300, 'i'), {0, 0, 320, 240}},
        {"Japanese without breaks",
         std::string(3000, 'a') + "\u3042\u3044\u3046",
         {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::BoxLayout box = LayOut(c.text, 1, c.area, UnevenWidth);
        ExpectInside(box.window, c.area);
        ASSERT_EQ(box.buttons.size(), 1u);
        ExpectInside(box.buttons[0], {0, 0, box.window.w, box.window.h});
        for (const std::string& line : box.lines) {
            EXPECT_LE(kit::kBoxMargin + UnevenWidth(line), box.window.w - kit::kBoxMargin);
            EXPECT_TRUE(IsWholeUtf8(line)) << line;
        }
        // The text's start is the first line's start.
        ASSERT_FALSE(box.lines.empty());
        EXPECT_EQ(c.text.compare(0, 4, box.lines[0], 0, 4), 0);
        EXPECT_TRUE(EndsWithEllipsis(box.lines.back())) << box.lines.back();
    }
}

TEST(BoxLayout, ShowsTheLinesThatFitAndMarksTheCut) {
    // 768 pixels less the room for the window's frame hold 28 lines over the buttons.
    const kit::BoxRect area{0, 0, 1024, 768};
    struct Case {
        int line_count;
        size_t shown;
        bool cut;
    };
    const Case cases[] = {{1, 1, false}, {28, 28, false}, {29, 28, true}, {400, 28, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line_count);
        const kit::BoxLayout box = LayOut(NumberedLines(c.line_count), 1, area, UnevenWidth);
        ASSERT_EQ(box.lines.size(), c.shown);
        EXPECT_EQ(box.lines.front(), "line 1");
        EXPECT_EQ(EndsWithEllipsis(box.lines.back()), c.cut);
        if (c.cut) {
            EXPECT_EQ(box.lines[26], "line 27");
        } else {
            EXPECT_EQ(box.lines.back(), "line " + std::to_string(c.line_count));
        }
        EXPECT_EQ(box.window.h, 3 * kit::kBoxMargin + kit::kBoxButtonHeight +
                                    static_cast<int>(c.shown) * kit::kBoxLineHeight);
    }
}

TEST(BoxLayout, TheCutLineKeepsWhatFitsBesideTheEllipsis) {
    // A line as wide as the box loses whole characters from its end until the ellipsis fits.
    const kit::BoxRect area{0, 0, 1024, 160};  // room for one line only
    struct Case {
        const char* what;
        std::string text;
        kit::TextWidth face;
        std::string last_line;
    };
    const Case cases[] = {
        // 560 pixels: 70 letters of 8; the ellipsis takes the room of two.
        {"letters", std::string(71, 'x'), UnevenWidth, std::string(68, 'x') + kEllipsis},
        // Kana of 16 pixels: 35 fit; the ellipsis takes the room of one.
        {"kana, cut between characters", Repeated("\u3042", 36), UnevenWidth,
         Repeated("\u3042", 34) + kEllipsis},
        {"a short line before a cut keeps its words", "short\nmore", UnevenWidth,
         "short" + kEllipsis},
        // 56 characters of 10 pixels fill the line; a letter after a kana is one character, and
        // the 55 before it fit beside the ellipsis.
        {"a letter after a kana goes alone", Repeated("\u3042a", 28) + "\nmore", EvenWidth,
         Repeated("\u3042a", 27) + "\u3042" + kEllipsis},
        {"a kana after a letter goes alone", Repeated("a\u3042", 28) + "\nmore", EvenWidth,
         Repeated("a\u3042", 27) + "a" + kEllipsis},
        // The ellipsis needs 8 pixels more than the line leaves: a part of the last kana would
        // free them, but the kana goes whole.
        {"kana of a line a little too wide", "i" + Repeated("\u3042", 40), ByteWidth,
         "i" + Repeated("\u3042", 33) + kEllipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::BoxLayout box = LayOut(c.text, 1, area, c.face);
        ASSERT_EQ(box.lines.size(), 1u);
        EXPECT_EQ(box.lines[0], c.last_line);
    }
}

TEST(BoxLayout, TheTextTakesTheWidthTheDisplayLeavesUpTo560Pixels) {
    // With one pixel for each character, the lines' lengths are the text's widths.
    struct Case {
        const char* what;
        int text_length;
        int button_count;
        kit::BoxRect area;
        size_t first_line_length;
        int window_width;
    };
    const Case cases[] = {
        {"a wide display: 560 pixels of text", 561, 1, {0, 0, 1280, 1024}, 560, 560 + 32},
        // 320 pixels less 64 for the window's frame and 32 for the margins.
        {"a narrow display", 300, 1, {0, 0, 320, 240}, 224, 256},
        // Two buttons and their margins need 216 pixels, more than the display leaves.
        {"a display narrower than the buttons", 100, 2, {0, 0, 120, 90}, 100, 216},
        // Three buttons are wider than the narrowest box.
        {"three buttons", 10, 3, {0, 0, 1024, 768}, 10, 3 * 88 + 2 * 8 + 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::BoxLayout box =
            LayOut(std::string(c.text_length, 'x'), c.button_count, c.area, PixelWidth);
        ASSERT_FALSE(box.lines.empty());
        EXPECT_EQ(box.lines[0].size(), c.first_line_length);
        EXPECT_EQ(box.window.w, c.window_width);
    }
}

TEST(BoxLayout, ShowsEveryLineTheDisplaysHeightHolds) {
    // 64 pixels for the window's frame, 3 margins and the buttons (76), then 22 for each line.
    const std::string text = NumberedLines(40);
    struct Case {
        int area_height;
        size_t shown;
    };
    for (const Case& c : {Case{64 + 76 + 10 * 22, 10}, Case{64 + 76 + 10 * 22 - 1, 9}}) {
        SCOPED_TRACE(c.area_height);
        const kit::BoxLayout box = LayOut(text, 1, {0, 0, 1024, c.area_height}, UnevenWidth);
        EXPECT_EQ(box.lines.size(), c.shown);
    }
}

TEST(BoxLayout, MeasuresTheTextOnlyOneLinePastTheLinesShown) {
    // 28 lines show (see above); one more tells that the text is cut. The rest of a long text is
    // never measured.
    const kit::BoxRect area{0, 0, 1024, 768};
    bool measured_past = false;
    const auto face = [&](std::string_view text) {
        if (text.find("line 30") != std::string_view::npos) measured_past = true;
        return UnevenWidth(text);
    };
    const kit::BoxLayout box = LayOut(NumberedLines(400), 1, area, face);
    ASSERT_EQ(box.lines.size(), 28u);
    EXPECT_FALSE(measured_past);
}

TEST(BoxLayout, IsCentredInTheAreaWithItsButtonsAtTheBottomRight) {
    const kit::BoxRect area{100, 40, 1000, 700};
    const kit::BoxLayout box = LayOut("Yes or no?", 2, area, UnevenWidth);
    // The narrowest box, 280 pixels, with one line.
    EXPECT_EQ(box.window.w, 280);
    EXPECT_EQ(box.window.h, 3 * 16 + 28 + 22);
    EXPECT_EQ(box.window.x, 100 + (1000 - 280) / 2);
    EXPECT_EQ(box.window.y, 40 + (700 - box.window.h) / 2);
    ASSERT_EQ(box.buttons.size(), 2u);
    EXPECT_EQ(box.buttons[1].x + box.buttons[1].w, box.window.w - kit::kBoxMargin);
    EXPECT_EQ(box.buttons[0].x + box.buttons[0].w + 8, box.buttons[1].x);
    EXPECT_EQ(box.buttons[0].y + box.buttons[0].h, box.window.h - kit::kBoxMargin);
}

TEST(BoxLayout, ADisplaySmallerThanTheBoxKeepsItsTopLeftCornerOnTheScreen) {
    const kit::BoxRect area{0, 20, 120, 90};
    const kit::BoxLayout box = LayOut("Data folder missing", 2, area, UnevenWidth);
    EXPECT_EQ(box.window.x, 0);
    EXPECT_EQ(box.window.y, 20);
    EXPECT_EQ(box.lines.size(), 1u);
}

}  // namespace
