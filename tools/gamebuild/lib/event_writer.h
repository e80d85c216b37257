#pragma once

// Writes event commands and move routes in the data-file form that map and common-event files
// embed, from JSON:
//   command: {"code":121, "args":[...], "strings":[...], "indent":0, "route":{...}}
//   route:   {"move_type":0, "animation_speed":3, "speed":3, "frequency":3, "flags":3,
//             "options":2, "commands":[{"code":1, "args":[...], "text":""}]}
// Every key is optional; absent keys take the editor's defaults.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "data_writer.h"

namespace gamebuild {

// The data-file writer as the event files use it: texts UTF-8 or, when `utf8` is false, in
// `code_page`; bytes and integers as the JSON gives them (wider values keep their low bits).
class EventByteWriter : public DataWriter {
  public:
    EventByteWriter(bool utf8 = true, int code_page = 932)
        : DataWriter(utf8 ? kUtf8Texts : code_page), utf8_(utf8), code_page_(code_page) {}

    void Byte(int value) { DataWriter::Byte(static_cast<uint8_t>(value & 0xFF)); }
    void Int32(int64_t value) {
        DataWriter::Int32(static_cast<int32_t>(static_cast<uint32_t>(value)));
    }
    // int32 length counting the NUL, the text's bytes, NUL.
    void Text(std::string_view utf8_text) { Text32(utf8_text); }
    // The text in the file's encoding, without length or NUL.
    std::string Encode(std::string_view utf8_text) const {
        return EncodeForCodePage(utf8_text, DataWriter::code_page());
    }

    bool utf8() const { return utf8_; }
    int code_page() const { return code_page_; }

  private:
    bool utf8_;
    int code_page_;
};

// UTF-8 text in a Windows code page (932, 949, 950, 936, 1252). Throws std::runtime_error for a
// text that the code page cannot hold.
inline std::string Utf8ToWindowsCodePage(std::string_view text, int code_page) {
    return EncodeForCodePage(text, code_page);
}

void WriteEventCommand(EventByteWriter& out, const nlohmann::json& command);
// int32 count, then the commands. A list whose last command is not the end command (code -1)
// gets one appended, as the editor always ends its lists so, unless `append_end` is false.
void WriteEventCommandList(EventByteWriter& out, const nlohmann::json& commands,
                           bool append_end = true);
void WriteMoveRoute(EventByteWriter& out, const nlohmann::json& route);
void WriteRouteCommand(EventByteWriter& out, const nlohmann::json& command);

// The header and form of a whole data file around `body` (everything after the header).
// `file` may hold "form" ("plain", the default, "scrambled" or "keyed"), "seeds" (three bytes,
// default 0), "key" (the key block's bytes of a keyed file) and "wrong_check" (a check byte one
// off, for damage cases). A plain file gets its check byte (the sum of the body) only when a
// seed is non-zero.
struct DataFileKind {
    size_t header_size;  // 10, or 20 for map files
    char kind_letter;    // plain-form letter: "C" common events, "M" the others
    size_t utf8_offset;  // where "U" marks UTF-8 texts
};
inline constexpr DataFileKind kCommonEventFileKind{10, 'C', 6};
inline constexpr DataFileKind kTilesetFileKind{10, 'M', 6};
inline constexpr DataFileKind kMapFileKind{20, 'M', 16};

std::string FinishDataFile(const nlohmann::json& file, const DataFileKind& kind, bool utf8,
                           std::string body);

}  // namespace gamebuild
