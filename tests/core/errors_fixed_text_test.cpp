#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "core/errors/fixed_text.h"

namespace {

TEST(FixedText, NumbersAndFormats) {
    struct Case {
        const char* format;
        int64_t value;
        const char* text;
    } cases[] = {
        {"行 %d 】", 0, "行 0 】"},
        {"%d", -7, "-7"},
        {"Ev %d", 2147483647, "Ev 2147483647"},
        {"%d/%d", -9223372036854775807 - 1, "-9223372036854775808/%d"},
        {"no place", 5, "no place"},
        {"end %", 5, "end %"},
        {"", 40, ""},
    };
    for (const Case& c : cases) {
        char bytes[64];
        FixedText text(bytes);
        text.AppendFormatted(c.format, c.value);
        EXPECT_EQ(text.View(), c.text) << c.format;
    }
}

// What does not fit is left out, back to the start of the character that did not fit whole, and
// the text ends there: a shorter piece after it is not added.
TEST(FixedText, AFullBufferKeepsWholeCharacters) {
    struct Case {
        size_t size;
        const char* first;
        const char* second;
        const char* text;
    } cases[] = {
        {7, "ab", "あいう", "abあ"},    // 2 + 3 fit, the next character would need 8
        {8, "ab", "あいう", "abあい"},  // exactly full
        {4, "abc", "é", "abc"},         // 2-byte character with one byte left
        {5, "abc", "é", "abcé"},       {3, "abcdef", "x", "abc"}, {0, "a", "b", ""},
        {9, "ab", "あい", "abあいz"},  // all of it fits
    };
    for (const Case& c : cases) {
        std::string bytes(c.size, '\0');
        FixedText text(std::span<char>(bytes.data(), bytes.size()));
        text.Append(c.first);
        text.Append(c.second);
        text.Append("z");
        EXPECT_EQ(text.View(), c.text) << c.size << " " << c.first << c.second;
    }
    char bytes[4];
    FixedText text(bytes);
    text.AppendNumber(123456);
    EXPECT_EQ(text.View(), "1234");
}

}  // namespace
