#pragma once

// The encoded form of display codes inside texts. A ControlToken is
//   0x01, L (bytes after the lead byte, L included), code, L - 2 parameter bytes.
// Numbers inside tokens are packed so that no byte is 0x00, 0x01, 0x0A or 0x0D while the
// number is in its range: each 6-bit digit is stored + kDigitOffset.
//
// Encoded text comes from files, saves, downloads and the clipboard and is not trusted: the
// walkers here never step past the end of the text, whatever L says.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace control_token {

inline constexpr char kLead = '\x01';

// Token codes.
enum Code : uint8_t {
    kBackslash = 1,      // literal "\"
    kColor = 2,          // \c[
    kFontSize = 3,       // \f[
    kMaxWidth = 4,       // \m[
    kEdgeOn = 5,         // \E
    kEdgeOff = 6,        // \N
    kLetterSpacing = 7,  // \-[
    kRuby = 9,           // \r[
    kInstantEnd = 11,    // \<
    kSpeed = 12,         // \sp[
    kQuarterWait = 14,   // \.
    kKeyWait = 15,       // \!
    kAutoClose = 16,     // \^
    kFontSlot = 17,      // \font[
    kLineSpacing = 18,   // \space[
    kAlignLeft = 19,     // <L>
    kAlignCenter = 20,   // <C>
    kAlignRight = 21,    // <R>
    kIcon = 22,          // \i[
    kImage = 23,         // \img[
    kMoveX = 24,         // \mx[
    kMoveY = 25,         // \my[
    kAntiAliasOn = 26,   // \A+
    kAntiAliasOff = 27,  // \A-
    kAbsoluteX = 29,     // \ax[
    kAbsoluteY = 30,     // \ay[
    kIconSmall = 31,     // \iS[
    kInstantStart = 32,  // \>
    kEdgeColor = 33,     // \cE[
    kImageSmall = 34,    // \imgS[
    kEdgeWidth = 35,     // \wE[
    kShadowColor = 36,   // \cS[
    kIconSize = 37,      // \isize[
    kBaseX = 38,         // \bx[
    kFontSizeStep = 39,  // \f+[
    kShadowOn = 40,      // \sh+
    kShadowOff = 41,     // \sh-
};

// The number of bytes a token starting at `pos` occupies, clipped to the end of the text. At
// least 1, so that every walk advances.
inline size_t TokenSpan(std::string_view text, size_t pos) {
    if (pos + 1 >= text.size()) return text.size() - pos;
    const size_t span = static_cast<uint8_t>(text[pos + 1]) + size_t{1};
    return span > text.size() - pos ? text.size() - pos : span;
}

// The token's code, or -1 when the text ends before it.
inline int TokenCode(std::string_view text, size_t pos) {
    return pos + 2 < text.size() ? static_cast<uint8_t>(text[pos + 2]) : -1;
}

// Whether the text renderer interprets a token of `code`. The others (8, 10 and 13 would be a
// backspace, a line feed and a carriage return) are drawn as characters.
inline bool IsInterpretedCode(int code) {
    return code >= kBackslash && code <= kShadowOff && code != 8 && code != 10 && code != 13;
}

// The parameters after a token's code: a number packed in one, two or three bytes, and for some
// codes a lead byte that closes the token.
inline constexpr size_t kOneByteNumber = 1;
inline constexpr size_t kTwoByteNumber = 2;
inline constexpr size_t kThreeByteNumber = 3;
inline constexpr size_t kClosingLead = 1;

// The parameter bytes after the code of a token of `code` (its closing lead byte among them); 0
// for a token without parameters. Tokens are written with this many and the text renderer reads
// this many, whatever a damaged token's L says.
constexpr size_t ParameterBytes(int code) {
    switch (code) {
        case kColor:
        case kSpeed:
            return kThreeByteNumber + kClosingLead;
        case kFontSize:
        case kMaxWidth:
        case kMoveX:
        case kMoveY:
        case 28:  // never written; read like kAbsoluteX
        case kAbsoluteX:
        case kAbsoluteY:
        case kEdgeWidth:
        case kBaseX:
        case kFontSizeStep:
            return kTwoByteNumber + kClosingLead;
        case kIcon:
        case kIconSmall:
        case kIconSize:
        case kEdgeColor:
        case kShadowColor:
            return kThreeByteNumber;
        case kFontSlot:
            return kOneByteNumber + kClosingLead;
        case kLineSpacing:
            return kTwoByteNumber;
        case kLetterSpacing:
            return kOneByteNumber;
        default:
            return 0;
    }
}

// The lead byte, L (the code byte, L itself and the parameter bytes) and the code: the start of
// every token of `code`.
std::string TokenHead(uint8_t code);

// L of a token without parameters: it counts itself and the code byte.
inline constexpr uint8_t kLengthOfHead = 2;

// A literal "" as texts hold it once their codes are encoded: the token of kBackslash, which
// has no parameters (SimpleToken(kBackslash)).
inline constexpr char kLiteralBackslashBytes[] = {kLead, kLengthOfHead, kBackslash};
inline constexpr std::string_view kLiteralBackslash{kLiteralBackslashBytes,
                                                    sizeof kLiteralBackslashBytes};

// Packing of numbers: 6-bit digits, most significant first, each stored + kDigitOffset.
inline constexpr int32_t kDigitOffset = 14;
inline constexpr int32_t kDigitBase = 64;
// What a value that may be negative is stored with added, so that it packs as a positive one.
inline constexpr int32_t kSignedOffset = 5000;        // pen moves, base x, font size step
inline constexpr int32_t kLineSpacingOffset = 1000;   // \space[
inline constexpr int32_t kLetterSpacingOffset = 120;  // \-[, one byte

// v must lie in the form's range: 0..4095 for two bytes, 0..262143 for three; the one-byte
// form is the value plus its offset, cut to a byte.
void AppendTwoByte(std::string& out, int32_t v);
void AppendThreeByte(std::string& out, int32_t v);

// Reading is done for every token drawn, so it is inline.
inline int32_t ReadOneByte(uint8_t b0) {
    return b0 - kDigitOffset;
}
inline int32_t ReadTwoByte(uint8_t b0, uint8_t b1) {
    return ReadOneByte(b0) * kDigitBase + ReadOneByte(b1);
}
inline int32_t ReadThreeByte(uint8_t b0, uint8_t b1, uint8_t b2) {
    return ReadTwoByte(b0, b1) * kDigitBase + ReadOneByte(b2);
}
inline int32_t ReadSignedTwoByte(uint8_t b0, uint8_t b1) {
    return ReadTwoByte(b0, b1) - kSignedOffset;
}

// A token without parameters: 01 02 code.
std::string SimpleToken(uint8_t code);

}  // namespace control_token
