// The kit's own message box laid out within the display: its text wrapped and cut to what the
// display can show, the box centred on the display's usable part and never off it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kit/backend/box_layout.h"

namespace {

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
        const kit::BoxLayout box = kit::LayOutBox(c.text, 1, c.area, UnevenWidth);
        ExpectInside(box.window, c.area);
        ASSERT_EQ(box.buttons.size(), 1u);
        ExpectInside(box.buttons[0], {0, 0, box.window.w, box.window.h});
        for (const std::string& line : box.lines)
            EXPECT_LE(kit::kBoxMargin + UnevenWidth(line), box.window.w - kit::kBoxMargin);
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
        const kit::BoxLayout box =
            kit::LayOutBox(NumberedLines(c.line_count), 1, area, UnevenWidth);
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
        std::string last_line;
    };
    const Case cases[] = {
        // 560 pixels: 70 letters of 8; the ellipsis takes the room of two.
        {"letters", std::string(71, 'x'), std::string(68, 'x') + kEllipsis},
        // Kana of 16 pixels: 35 fit; the ellipsis takes the room of one.
        {"kana, cut between characters",
         [] {
             std::string kana;
             for (int i = 0; i < 36; ++i) kana += "\u3042";
             return kana;
         }(),
         [] {
             std::string kana;
             for (int i = 0; i < 34; ++i) kana += "\u3042";
             return kana + "\u2026";
         }()},
        {"a short line before a cut keeps its words", "short\nmore", "short" + kEllipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::BoxLayout box = kit::LayOutBox(c.text, 1, area, UnevenWidth);
        ASSERT_EQ(box.lines.size(), 1u);
        EXPECT_EQ(box.lines[0], c.last_line);
    }
}

TEST(BoxLayout, IsCentredInTheAreaWithItsButtonsAtTheBottomRight) {
    const kit::BoxRect area{100, 40, 1000, 700};
    const kit::BoxLayout box = kit::LayOutBox("Yes or no?", 2, area, UnevenWidth);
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
    const kit::BoxLayout box = kit::LayOutBox("Data folder missing", 2, area, UnevenWidth);
    EXPECT_EQ(box.window.x, 0);
    EXPECT_EQ(box.window.y, 20);
    EXPECT_EQ(box.lines.size(), 1u);
}

}  // namespace
