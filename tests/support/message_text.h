#pragma once

// The message dictionary's text for a key in a given language, whatever language the test runs
// in: a player started under a locale answers in that locale's language.

#include <string>

#include "messages/message_dictionary.h"

namespace test_support {

// `language`: 0 Japanese, 1 English.
inline std::string MessageTextIn(int language, const char* key) {
    const int current = MessageLanguage();
    SetMessageLanguage(language);
    std::string text = LookupMessageText(key);
    SetMessageLanguage(current);
    return text;
}

inline std::string EnglishText(const char* key) {
    return MessageTextIn(1, key);
}

}  // namespace test_support
