#include "core/datafile/file_bytes.h"

#include <fstream>
#include <string>

std::optional<std::vector<uint8_t>> ReadDataFileBytes(std::string_view path) {
    std::ifstream in(std::string(path), std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}
