#pragma once

// Conversion between UTF-8, UTF-16 and the legacy code pages that games store their texts in
// (932 Japanese, 949 Korean, 950 Traditional Chinese, 936 Simplified Chinese, 1252 Western).
//
// Nothing here fails: a byte sequence that is invalid in its encoding becomes U+FFFD and the
// conversion goes on with the next character; a character that the target code page cannot
// represent becomes "?". Every result is returned by value, so any thread may convert.

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// Code page numbers with a meaning of their own.
inline constexpr int kSystemCodePage = 0;  // the system's default code page
inline constexpr int kUtf8CodePage = 65001;

// The default code page of a POSIX locale name such as "ja_JP.UTF-8": ja 932, ko 949, zh_TW and
// zh_HK 950, other zh 936, anything else (C, POSIX, en_US, empty) 1252.
int CodePageOfPosixLocale(std::string_view locale);
// The system's default code page, from the environment's locale (LC_ALL, LC_CTYPE, LANG).
int SystemCodePage();
// `code_page` with kSystemCodePage replaced by SystemCodePage().
int ResolveCodePage(int code_page);

// Whether `byte` starts a two-byte character in `code_page` (always false for single-byte and
// UTF-8 code pages).
bool IsLeadByte(int code_page, uint8_t byte);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

std::u16string CodePageToUtf16(int code_page, std::string_view bytes);
std::string Utf16ToCodePage(int code_page, std::u16string_view text);
std::string CodePageToUtf8(int code_page, std::string_view bytes);
std::string Utf8ToCodePage(int code_page, std::string_view text);

}  // namespace kit
