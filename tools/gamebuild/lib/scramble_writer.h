#pragma once

// Writing side of the data-file container: byte items, header forms (plain, keyed, scrambled),
// key block, check value and scrambling. Every data-file writer of gamebuild builds its body
// with ByteWriter and wraps it with BuildDataFile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace gamebuild {

// Little-endian items into a growing buffer. Texts are int32 length (counting the NUL), bytes,
// NUL; with a code page set they are converted from UTF-8 first.
class ByteWriter {
  public:
    ByteWriter() = default;
    // `code_page` 0: texts are written as UTF-8; otherwise in that Windows code page (932,
    // 949, 950, 936, 1252).
    explicit ByteWriter(int code_page) : code_page_(code_page) {}

    void Byte(uint8_t value) { bytes_.push_back(value); }
    void Int16(int16_t value);
    void Int32(int32_t value);
    void Text(std::string_view utf8);
    // A text whose bytes are written as they are (already in the file's encoding).
    void RawText(std::string_view bytes);
    void Bytes(const std::vector<uint8_t>& bytes);
    void PatchInt32(size_t offset, int32_t value);

    size_t size() const { return bytes_.size(); }
    std::vector<uint8_t>& bytes() { return bytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    int code_page() const { return code_page_; }

  private:
    std::vector<uint8_t> bytes_;
    int code_page_ = 0;
};

// UTF-8 to a Windows code page (0: unchanged). Throws std::runtime_error when the text cannot
// be represented.
std::string ConvertToCodePage(std::string_view utf8, int code_page);

enum class FileForm { Plain, Keyed, Scrambled };

// Where a kind of data file keeps its header bytes.
struct HeaderSpec {
    size_t header_size;
    std::array<size_t, 3> seed_offsets;
    int check_offset;  // -1: no check value
    size_t utf8_offset;
    char kind_letter;
};

HeaderSpec GameSettingsHeader();
HeaderSpec DatabaseHeader();
HeaderSpec CommonEventHeader();
HeaderSpec TilesetHeader();
HeaderSpec MapHeader();  // 20-byte header, no keyed form

struct ContainerOptions {
    FileForm form = FileForm::Plain;
    std::array<uint8_t, 3> seeds{0, 0, 0};
    bool utf8 = true;
    std::vector<uint8_t> key;  // the key block's bytes (keyed form)
    // Writes a check byte one off from the right value (files for damage tests).
    bool wrong_check = false;
};

// A whole file: header, key block (keyed form), `body`; the check byte is the sum of the plain
// bytes from the end of the header over the key block and the first `checked_body_size` bytes
// of `body` (all of it by default); then, unless plain or all seeds are 0, everything after the
// header is scrambled.
std::vector<uint8_t> BuildDataFile(const HeaderSpec& header, const std::vector<uint8_t>& body,
                                   const ContainerOptions& options,
                                   size_t checked_body_size = std::numeric_limits<size_t>::max());

// The three XOR passes over [start, end). Nothing happens when all seeds are 0.
void ScrambleRange(std::vector<uint8_t>& bytes, size_t start, size_t end,
                   const std::array<uint8_t, 3>& seeds);

// XOR of a whole ".project" file with the low bytes of the generator seeded by `seed`.
void XorProjectFile(std::vector<uint8_t>& bytes, int8_t seed);

// The C runtime generator, written out here so that gamebuild shares no code with the runtime.
class CRandom {
  public:
    explicit CRandom(uint32_t seed) : state_(seed) {}
    int Next();

  private:
    uint32_t state_;
};

}  // namespace gamebuild
