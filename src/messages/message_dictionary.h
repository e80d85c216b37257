#pragma once

// The message dictionary: every message the runtime shows is written in Japanese and looked up
// here, giving it in the current message language.

#include <string>
#include <string_view>

#include "messages/message_language.h"

// The text shown for a key that is not in the dictionary (and for every key while the message
// language is neither Japanese nor English).
inline constexpr std::string_view MessageErrorText = "<ERROR STRING>";

// The text for the Japanese key `japanese` (UTF-8) in the message language, as UTF-8;
// "<ERROR STRING>" when the key is not in the dictionary. Safe to call from any thread.
std::string LookupMessageText(std::string_view japanese);
// The same as UTF-16, for message boxes.
std::u16string LookupMessageTextW(std::string_view japanese);
// The same lookups with the key as UTF-16.
std::string LookupMessageText(std::u16string_view japanese);
std::u16string LookupMessageTextW(std::u16string_view japanese);
// The same as LookupMessageText without a copy: a view of the table's own text, valid for the
// whole run.
std::string_view LookupMessageView(std::string_view japanese);
