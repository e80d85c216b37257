/*
 * Serializes data-file items into a little-endian byte string, converting each text from UTF-8 to
 * the writer's code page first. EncodeForCodePage converts through iconv and throws, quoting the
 * text, on any character it cannot convert; DataWriter appends integers or length-prefixed texts,
 * and PatchInt32 overwrites an earlier integer in place.
 */
#include "data_writer.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace gamebuild {
namespace {

// Least significant byte first: 0x1234 with two bytes appends 34 12.
void AppendLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Messages quote at most the first 40 bytes, adding an ellipsis when the text is longer.
std::string Describe(std::string_view utf8) {
    constexpr size_t kShown = 40;
    return "\"" + std::string(utf8.substr(0, kShown)) + (utf8.size() > kShown ? "...\"" : "\"");
}

}  // namespace

std::string EncodeForCodePage(std::string_view utf8, int code_page) {
    // Both 0 and 65001 mean UTF-8, so the text is returned without opening a converter.
    if (code_page == kUtf8Texts || code_page == 65001) {
        return std::string(utf8);
    }
    // For iconv the code page is named "CP" plus its number, as "CP932".
    std::string name = "CP" + std::to_string(code_page);
    iconv_t descriptor = iconv_open(name.c_str(), "UTF-8");
    if (descriptor == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("code page " + std::to_string(code_page) + " is not supported");
    }
    // Closes the descriptor on every exit, including the throws below.
    std::unique_ptr<void, int (*)(iconv_t)> closer(descriptor, iconv_close);
    std::string out;
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char buffer[1024];
    // Output goes through a 1024-byte buffer: E2BIG only means the buffer is full, so it is
    // appended and the loop goes on; any other failure throws with the count of input bytes
    // consumed before it.
    while (in_left > 0) {
        char* out_pointer = buffer;
        size_t out_left = sizeof buffer;
        size_t result = iconv(descriptor, &in, &in_left, &out_pointer, &out_left);
        // errno is saved at once because the append below may change it.
        int error = errno;
        out.append(buffer, out_pointer);
        if (result == static_cast<size_t>(-1) && error != E2BIG) {
            throw std::runtime_error("the text " + Describe(utf8) +
                                     " cannot be stored in code page " + std::to_string(code_page) +
                                     " (byte " + std::to_string(utf8.size() - in_left) + ")");
        }
    }
    // Flush any shift state (none of the supported code pages has one, but it costs nothing).
    char* out_pointer = buffer;
    size_t out_left = sizeof buffer;
    iconv(descriptor, nullptr, nullptr, &out_pointer, &out_left);
    out.append(buffer, out_pointer);
    return out;
}

std::string DataWriter::Encode(std::string_view utf8) const {
    return EncodeForCodePage(utf8, code_page_);
}

void DataWriter::Byte(uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
}

void DataWriter::Int16(int16_t value) {
    AppendLittleEndian(bytes_, static_cast<uint16_t>(value), 2);
}

void DataWriter::Int32(int32_t value) {
    AppendLittleEndian(bytes_, static_cast<uint32_t>(value), 4);
}

void DataWriter::Text32(std::string_view utf8) {
    std::string stored = Encode(utf8);
    // The length counts encoded bytes plus the NUL, so "ab" becomes 03 00 00 00 61 62 00.
    Int32(static_cast<int32_t>(stored.size() + 1));
    bytes_ += stored;
    bytes_.push_back('\0');
}

void DataWriter::Text16(std::string_view utf8) {
    std::string stored = Encode(utf8);
    // 0x7FFF is the largest positive int16, so at most 32766 encoded bytes fit.
    if (stored.size() + 1 > 0x7FFF) {
        throw std::runtime_error("the text " + Describe(utf8) + " is too long for a 16-bit length");
    }
    Int16(static_cast<int16_t>(stored.size() + 1));
    bytes_ += stored;
    bytes_.push_back('\0');
}

void DataWriter::Texts(const std::vector<std::string>& texts) {
    Int32(static_cast<int32_t>(texts.size()));
    for (const std::string& text : texts) {
        Text32(text);
    }
}

void DataWriter::Ints(const std::vector<int32_t>& values) {
    Int32(static_cast<int32_t>(values.size()));
    for (int32_t value : values) {
        Int32(value);
    }
}

void DataWriter::Raw(std::string_view bytes) {
    bytes_.append(bytes);
}

void DataWriter::PatchInt32(size_t offset, int32_t value) {
    // Avoids offset + 4 so a huge offset cannot wrap; with 10 bytes written, offsets 0 to 6 pass.
    if (offset > bytes_.size() || bytes_.size() - offset < 4) {
        throw std::out_of_range("patch at " + std::to_string(offset) + " lies past the data");
    }
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        bytes_[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
}

}  // namespace gamebuild
