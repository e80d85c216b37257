#pragma once

// The items every data file and save body is made of, written little-endian into a growing
// buffer: bytes, 16- and 32-bit integers, and texts stored as a length that counts the closing
// NUL followed by the bytes and the NUL. Texts are given as UTF-8 and stored as UTF-8 or in a
// Windows code page. This is the game writer's own code; it shares nothing with the runtime's
// readers, so that round trips between the two catch a mistake on either side.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gamebuild {

// Code page 0 in a DataWriter: texts stay UTF-8.
inline constexpr int kUtf8Texts = 0;

// `utf8` in code page `code_page` (932, 949, 950, 936, 1252; 0 leaves it as it is). Throws
// std::runtime_error naming the text when it is not valid UTF-8 or the code page cannot hold
// one of its characters: a game description must not lose text silently.
std::string EncodeForCodePage(std::string_view utf8, int code_page);

class DataWriter {
  public:
    explicit DataWriter(int code_page = kUtf8Texts) : code_page_(code_page) {}

    void Byte(uint8_t value);
    void Int16(int16_t value);
    void Int32(int32_t value);
    // int32 length (bytes + 1), the bytes, NUL.
    void Text32(std::string_view utf8);
    // int16 length (bytes + 1), the bytes, NUL. Throws when the text is too long for it.
    void Text16(std::string_view utf8);
    // int32 count, then one Text32 each.
    void Texts(const std::vector<std::string>& texts);
    // int32 count, then one Int32 each.
    void Ints(const std::vector<int32_t>& values);
    // Bytes as they are (already in the file's encoding), without length or NUL.
    void Raw(std::string_view bytes);
    // Overwrites four bytes written earlier (a count or size known only later).
    void PatchInt32(size_t offset, int32_t value);

    int code_page() const { return code_page_; }
    size_t size() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }
    std::vector<uint8_t> ToVector() const { return {bytes_.begin(), bytes_.end()}; }

  private:
    std::string Encode(std::string_view utf8) const;

    int code_page_;
    std::string bytes_;
};

}  // namespace gamebuild
