#pragma once

// The fixed table of runtime messages from which the dictionary answers.

#include <span>
#include <string_view>

// One message: the Japanese text exactly as callers write it, and its English text.
struct MessagePair {
    std::string_view japanese;
    std::string_view english;
};

// All messages in table order; every key appears once.
std::span<const MessagePair> MessageTable();
