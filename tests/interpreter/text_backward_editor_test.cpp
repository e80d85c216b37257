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

}  // namespace
