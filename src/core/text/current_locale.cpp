/*
 * Looks up the locale name of the game's current code page index.
 */
#include "core/text/text_encoding.h"
#include "messages/message_language.h"

std::string_view CurrentLocaleName() {
    return LocaleNameOfIndex(CodePageIndex());
}
