// The editor that message-code expansion edits its text with, from the end towards the start:
// every sequence of edits gives the text that the same edits made in place give.

#include <gtest/gtest.h>

#include <string>

#include "interpreter/text/backward_editor.h"

namespace {

TEST(BackwardEditor, GivesTheTextOfTheSameEditsMadeInPlace) {
    // Edits that shrink, keep and grow what they replace, at places close together and far
    // apart, so that the room between the parts runs out, is used up and grows again.
    uint32_t seed = 2024;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 2000; ++round) {
        std::string original;
        const size_t length = next() % 40;
        for (size_t i = 0; i < length; ++i) original += char('a' + next() % 26);
        std::string in_place = original;
        BackwardEditor editor(original);
        std::string trail;
        size_t pos = original.size();
        while (pos > 0 && next() % 8 != 0) {
            pos -= 1 + next() % std::min<size_t>(pos, 6);
            const std::string_view view = editor.From(pos);
            ASSERT_EQ(view, std::string_view(in_place).substr(pos)) << trail;
            const size_t count = next() % 5;  // may run past the end
            const std::string replacement(next() % 7, char('0' + next() % 10));
            editor.ReplaceFront(count, replacement);
            in_place.replace(pos, count, replacement);
            trail += std::to_string(pos) + ":" + std::to_string(count) + "+" + replacement + " ";
        }
        ASSERT_EQ(std::move(editor).Take(), in_place) << original << " " << trail;
    }
}

TEST(BackwardEditor, AGrowingEditKeepsBothParts) {
    BackwardEditor editor("head|tail");
    EXPECT_EQ(editor.From(4), "|tail");
    editor.ReplaceFront(1, std::string(100, '-'));
    EXPECT_EQ(editor.From(2), "ad" + std::string(100, '-') + "tail");
    editor.ReplaceFront(0, "<");
    EXPECT_EQ(std::move(editor).Take(), "he<ad" + std::string(100, '-') + "tail");
}

// Edits that each need more room than is left, close together and far apart: the room grows by
// doubling, so the bytes the editor moves stay within a few times the text, however many edits
// there are. Growing by what one edit needs moves the whole text at every edit, the square of
// its size over a pass.
TEST(BackwardEditor, BytesMovedStayInProportionToTheText) {
    for (const size_t step : {size_t{1}, size_t{7}, size_t{300}}) {
        SCOPED_TRACE(step);
        const std::string original(10'000, 'x');
        BackwardEditor editor(original);
        size_t written = 0;
        for (size_t pos = original.size(); pos >= step; pos -= step) {
            editor.From(pos - step);
            const std::string replacement(4 + pos % 5, 'y');
            editor.ReplaceFront(1, replacement);
            written += replacement.size();
        }
        const size_t text = original.size() + written;
        EXPECT_LE(editor.BytesMoved(), 4 * text) << "text of " << text << " bytes";
        // The first edit found no room, so the text before it moved at least once.
        EXPECT_GE(editor.BytesMoved(), original.size() - step);
        EXPECT_EQ(std::move(editor).Take().size(), text - original.size() / step);
    }
}

}  // namespace
