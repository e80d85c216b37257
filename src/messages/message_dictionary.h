#pragma once

// The message dictionary: every message the runtime shows is written in Japanese and looked up
// here, giving it in the current message language.

#include <array>
#include <string>
#include <string_view>

// The text for the Japanese key `japanese` (UTF-8) in the message language, as UTF-8;
// "<ERROR STRING>" when the key is not in the dictionary. Safe to call from any thread.
std::string LookupMessageText(std::string_view japanese);
// The same as UTF-16, for message boxes.
std::u16string LookupMessageTextW(std::string_view japanese);

// 0 Japanese, 1 English.
int MessageLanguage();
void SetMessageLanguage(int language);

// The game's code-page index (1 at start; values below 1 count as 1).
int CodePageIndex();
void SetCodePageIndex(int index);

// Locale names indexed by CodePageIndex; the number after the "." is the code page.
extern const std::array<std::string_view, 10> LanguageTables;
