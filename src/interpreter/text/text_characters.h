#pragma once

// Characters of encoded text (UTF-8 with display-code tokens): a token counts as one character
// and a multi-byte UTF-8 character is never split, so texts can be cut character by character.

#include <cstddef>
#include <string_view>

// The byte length of the UTF-8 sequence that `lead` begins; 0 for a byte that begins none (a
// continuation byte or a byte never used in UTF-8).
size_t Utf8SequenceLength(unsigned char lead);

// The byte length of the first character of `text`: a whole token, or a whole UTF-8 sequence
// (cut at the end of the text). 0 for an empty text or a first byte that begins no character.
size_t FirstCharacterLength(std::string_view text);

// The position where the last character of `text` starts (0 for an empty text). A byte that
// begins no character counts as a character of one byte.
size_t LastCharacterStart(std::string_view text);
