#pragma once

// Conversions between UTF-8 (the runtime's own text), UTF-16 (message boxes, fonts, most file
// names) and the game's legacy code page, and the small string helpers many subsystems share.
// Converters return their results by value; no converter reports an error: what cannot be
// converted becomes a replacement character and the rest of the text is kept.

#include <cstdint>
#include <string>
#include <string_view>

std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);

// `locale_name` is a name of LanguageTables ("jpn_jpn.932"); the number after its first "."
// is the code page, and an empty name or code page 0 means the system's default code page.
std::u16string CodePageToWide(std::string_view locale_name, std::string_view text);
std::string WideToCodePage(std::string_view locale_name, std::u16string_view text);
std::string Utf8ToCodePage(std::string_view locale_name, std::string_view text);
std::string CodePageToUtf8(std::string_view locale_name, std::string_view text);
// Like CodePageToUtf8, but every encoded display code of the text is carried over byte for byte.
std::string CodePageToUtf8Encoded(std::string_view text, std::string_view locale_name);

// The locale name of the game's current code page (LanguageTables at CodePageIndex).
std::string_view CurrentLocaleName();
// The code page number a locale name selects (0 stays 0: the system's default).
int CodePageOfLocaleName(std::string_view locale_name);

bool IsValidUtf8(std::string_view text);
int TextDisplayWidth(std::string_view text);
std::string TruncateToWidth(std::string_view text, unsigned width, bool add_dots);
std::string IntToText(int32_t value);
std::string ReplaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement);
std::u16string ReplaceAllW(std::u16string_view text, std::u16string_view search,
                           std::u16string_view replacement);
std::string EncodeBase64(const void* bytes, size_t count);
std::string UrlEncode(std::string_view text);
bool SetClipboardText(std::string_view text);
std::u16string GetClipboardText();
bool IsMovieFile(std::string_view name);
