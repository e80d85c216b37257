/*
 * Packs numbers into 6-bit token digits and builds token heads. TokenHead's L counts the head and
 * ParameterBytes(code), so a token is complete only once that many parameter bytes follow the
 * head.
 */
#include "core/text/control_token.h"

namespace control_token {

void AppendTwoByte(std::string& out, int32_t v) {
    // For v = 300, 300 / 64 = 4 gives byte 18 and 300 % 64 = 44 gives byte 58; ReadTwoByte(18, 58)
    // returns 300.
    out += static_cast<char>(static_cast<uint8_t>(v / kDigitBase + kDigitOffset));
    out += static_cast<char>(static_cast<uint8_t>(v % kDigitBase + kDigitOffset));
}

void AppendThreeByte(std::string& out, int32_t v) {
    out += static_cast<char>(static_cast<uint8_t>(v / (kDigitBase * kDigitBase) + kDigitOffset));
    out += static_cast<char>(static_cast<uint8_t>((v / kDigitBase) % kDigitBase + kDigitOffset));
    out += static_cast<char>(static_cast<uint8_t>(v % kDigitBase + kDigitOffset));
}

std::string TokenHead(uint8_t code) {
    // For kColor, L is 2 + 4 = 6.
    const size_t length = kLengthOfHead + ParameterBytes(code);
    return std::string{kLead, static_cast<char>(length), static_cast<char>(code)};
}

std::string SimpleToken(uint8_t code) {
    return std::string{kLead, static_cast<char>(kLengthOfHead), static_cast<char>(code)};
}

}  // namespace control_token
