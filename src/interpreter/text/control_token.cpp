#include "interpreter/text/control_token.h"

namespace control_token {

void AppendTwoByte(std::string& out, int32_t v) {
    out += static_cast<char>(static_cast<uint8_t>(v / 64 + 14));
    out += static_cast<char>(static_cast<uint8_t>(v % 64 + 14));
}

void AppendThreeByte(std::string& out, int32_t v) {
    out += static_cast<char>(static_cast<uint8_t>(v / 4096 + 14));
    out += static_cast<char>(static_cast<uint8_t>((v / 64) % 64 + 14));
    out += static_cast<char>(static_cast<uint8_t>(v % 64 + 14));
}

int32_t ReadTwoByte(uint8_t b0, uint8_t b1) {
    return b0 * 64 + b1 - 910;
}

int32_t ReadThreeByte(uint8_t b0, uint8_t b1, uint8_t b2) {
    return b0 * 4096 + b1 * 64 + b2 - 58254;
}

std::string SimpleToken(uint8_t code) {
    return std::string{kLead, '\x02', static_cast<char>(code)};
}

}  // namespace control_token
