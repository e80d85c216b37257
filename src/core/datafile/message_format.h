#pragma once

// Fills the "%s", "%d" and "%i" places of a message looked up in the message dictionary. The
// format comes from the dictionary, so it is never handed to printf: every place takes the next
// argument as text, a place that has no argument left becomes empty, and "%%" is one "%".
// The flags, widths and precisions the dictionary's texts use read as printf reads them: "% d"
// gives a positive number a leading space, "%5d" right-aligns in five columns, "%02d" and
// "%.2i" pad a number with zeros, "%-5s" aligns left; a length prefix ("%I64d", "%ld") changes
// nothing, every argument being text already.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

struct MessageArg {
    MessageArg(std::string_view value) : text(value) {}
    MessageArg(const std::string& value) : text(value) {}
    MessageArg(const char* value) : text(value) {}
    MessageArg(int32_t value) : text(std::to_string(value)) {}
    std::string text;
};

std::string FormatMessageText(std::string_view format, std::initializer_list<MessageArg> args);
