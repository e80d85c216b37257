/*
 * Builds control-token bytes: numbers as fixed-width digit bytes, and parameterless tokens as
 * three bytes.
 */
#include "interpreter/text/control_token.h"

namespace control_token {

// Most significant digit first, v / kDigitBase then v % kDigitBase, each shifted by kDigitOffset.
void AppendTwoByte(std::string& out, int32_t v) {
    out += static_cast<char>(static_cast<uint8_t>(v / kDigitBase + kDigitOffset));
    out += static_cast<char>(static_cast<uint8_t>(v % kDigitBase + kDigitOffset));
}

void AppendThreeByte(std::string& out, int32_t v) {
    out += static_cast<char>(static_cast<uint8_t>(v / (kDigitBase * kDigitBase) + kDigitOffset));
    out += static_cast<char>(static_cast<uint8_t>((v / kDigitBase) % kDigitBase + kDigitOffset));
    out += static_cast<char>(static_cast<uint8_t>(v % kDigitBase + kDigitOffset));
}

std::string SimpleToken(uint8_t code) {
    return std::string{kLead, '\x02', static_cast<char>(code)};
}

}  // namespace control_token
