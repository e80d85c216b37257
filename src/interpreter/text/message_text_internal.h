#pragma once

// Shared by the scanner and the expansion: the escape heads and their numbers.

#include <string_view>

namespace message_text {

struct Head {
    std::string_view text;  // what follows the backslash
    int number;             // the escape number
};

const Head* FindHead(int number);
bool IsValueCode(int number);

}  // namespace message_text
