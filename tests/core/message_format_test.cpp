#include "core/datafile/message_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FormatCase {
    std::string format;
    std::vector<std::string> args;  // numbers are given as the text a caller's int becomes
    std::string expected;           // written out by hand, as printf prints it
};

std::string Format(const FormatCase& c) {
    // The formatter takes a fixed list; the table's cases have at most four arguments.
    const auto& a = c.args;
    auto at = [&](size_t i) { return MessageArg(i < a.size() ? a[i] : std::string()); };
    switch (a.size()) {
        case 0:
            return FormatMessageText(c.format, {});
        case 1:
            return FormatMessageText(c.format, {at(0)});
        case 2:
            return FormatMessageText(c.format, {at(0), at(1)});
        case 3:
            return FormatMessageText(c.format, {at(0), at(1), at(2)});
        default:
            return FormatMessageText(c.format, {at(0), at(1), at(2), at(3)});
    }
}

TEST(MessageFormatTest, PlacesReadAsPrintfReadsThem) {
    const std::vector<FormatCase> cases = {
        {"plain text", {}, "plain text"},
        {"%s and %d", {"name", "42"}, "name and 42"},
        {"100%% done", {}, "100% done"},
        {"%i items", {"7"}, "7 items"},
        // The space flag: a blank before a positive number, the sign before a negative one.
        {"pictures% d is", {"200"}, "pictures 200 is"},
        {"pictures% d is", {"-3"}, "pictures-3 is"},
        {"[% s]", {"A"}, "[A]"},
        {"% d > W%d H%d", {"20000", "200", "100"}, " 20000 > W200 H100"},
        // Widths: right-aligned in blanks, or left with '-'.
        {"%5d|", {"42"}, "   42|"},
        {"%5d|", {"-42"}, "  -42|"},
        {"%5d|", {"1234567"}, "1234567|"},
        {"%-5d|", {"42"}, "42   |"},
        {"%6s|", {"ab"}, "    ab|"},
        {"%-6s|", {"ab"}, "ab    |"},
        // Zeros: a width with '0' and a precision on a number.
        {"%02d", {"5"}, "05"},
        {"%02d", {"-5"}, "-5"},
        {"%04d", {"-5"}, "-005"},
        {"%.2i", {"3"}, "03"},
        {"%.2i", {"123"}, "123"},
        {"%.2i", {"-3"}, "-03"},
        {"%5.3d|", {"7"}, "  007|"},
        {"%+d %+d", {"4", "-4"}, "+4 -4"},
        // A precision cuts a text.
        {"%.3s", {"abcdef"}, "abc"},
        // Length prefixes change nothing.
        {"%I64d.%I64dms", {"16", "6"}, "16.6ms"},
        {"%ld", {"9"}, "9"},
        // A number place given a text keeps the text.
        {"%05d", {"abc"}, "  abc"},
        // A place with no argument left is empty; an unknown letter stays as written.
        {"%d-%d", {"1"}, "1-"},
        {"%q %d", {"8"}, "%q 8"},
        {"ends in %", {}, "ends in %"},
        // The variable viewer's lines.
        {"#V%d-%.2i:%5d(%s)", {"1", "4", "-17", "hp"}, "#V1-04:  -17(hp)"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Format(c), c.expected) << "format \"" << c.format << "\"";
}

}  // namespace
