/*
 * Serializes event commands, move routes and data-file headers from JSON into an EventByteWriter's
 * byte stream. Command lists hold event commands, an event command may embed a move route, and a
 * route holds route commands, so the writers nest in that order. FinishDataFile runs last: it
 * wraps a finished body either in a plain header built here or in the shared scrambled or keyed
 * container.
 */
#include "event_writer.h"

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "scramble_writer.h"

namespace gamebuild {

namespace {

// Unlike json.value, an absent key gives the fallback, but a present key must hold a number,
// because get<int64_t> throws otherwise.
int64_t IntOf(const nlohmann::json& object, const char* key, int64_t fallback) {
    return object.contains(key) ? object.at(key).get<int64_t>() : fallback;
}

}  // namespace

void WriteRouteCommand(EventByteWriter& out, const nlohmann::json& command) {
    const auto args = command.value("args", nlohmann::json::array());
    // The 255 and 254 limits keep the argument count and the text's length plus NUL within one
    // count byte each. The text is measured after encoding, so its byte length in the code page is
    // what counts.
    if (args.size() > 255) throw std::runtime_error("a route command holds at most 255 integers");
    const std::string text = out.Encode(command.value("text", std::string()));
    if (text.size() > 254) throw std::runtime_error("a route command text holds at most 254 bytes");
    out.Byte(static_cast<int>(IntOf(command, "code", 0)));
    out.Byte(static_cast<int>(args.size()));
    for (const auto& value : args) out.Int32(value.get<int64_t>());
    // The text's length byte counts its NUL; an empty text is stored with no bytes at all.
    if (text.empty()) {
        out.Byte(0);
    } else {
        out.Byte(static_cast<int>(text.size() + 1));
        out.Raw(text);
        out.Byte(0);
    }
}

void WriteMoveRoute(EventByteWriter& out, const nlohmann::json& route) {
    // Six setting bytes, then the int32 command count and the commands; absent settings take the
    // defaults shown.
    out.Byte(static_cast<int>(IntOf(route, "animation_speed", 3)));
    out.Byte(static_cast<int>(IntOf(route, "speed", 3)));
    out.Byte(static_cast<int>(IntOf(route, "frequency", 3)));
    out.Byte(static_cast<int>(IntOf(route, "move_type", 0)));
    out.Byte(static_cast<int>(IntOf(route, "flags", 3)));
    out.Byte(static_cast<int>(IntOf(route, "options", 2)));
    const auto commands = route.value("commands", nlohmann::json::array());
    out.Int32(static_cast<int64_t>(commands.size()));
    for (const auto& command : commands) WriteRouteCommand(out, command);
}

void WriteEventCommand(EventByteWriter& out, const nlohmann::json& command) {
    // The code is stored as the first integer, ahead of the args, so the 127 limit leaves room for
    // at most 126 args.
    nlohmann::json ints = nlohmann::json::array({IntOf(command, "code", 0)});
    for (const auto& value : command.value("args", nlohmann::json::array())) ints.push_back(value);
    const auto strings = command.value("strings", nlohmann::json::array());
    if (ints.size() > 127 || strings.size() > 127) {
        throw std::runtime_error("an event command holds at most 127 integers and 127 texts");
    }
    out.Byte(static_cast<int>(ints.size()));
    for (const auto& value : ints) out.Int32(value.get<int64_t>());
    out.Byte(static_cast<int>(IntOf(command, "indent", 0)));
    out.Byte(static_cast<int>(strings.size()));
    for (const auto& text : strings) out.Text(text.get<std::string>());
    if (command.contains("route")) {
        out.Byte(1);
        WriteMoveRoute(out, command.at("route"));
    } else {
        out.Byte(0);
    }
}

void WriteEventCommandList(EventByteWriter& out, const nlohmann::json& commands, bool append_end) {
    // The count must match the commands that follow, including any appended end: two commands
    // ending in code 5 get count 3 and a trailing code -1 command.
    const bool ended =
        !append_end || (!commands.empty() && IntOf(commands.back(), "code", 0) == -1);
    out.Int32(static_cast<int64_t>(commands.size()) + (ended ? 0 : 1));
    for (const auto& command : commands) WriteEventCommand(out, command);
    if (!ended) WriteEventCommand(out, nlohmann::json{{"code", -1}});
}

std::string FinishDataFile(const nlohmann::json& file, const DataFileKind& kind, bool utf8,
                           std::string body) {
    const std::string form = file.value("form", std::string("plain"));
    const auto seeds = file.value("seeds", std::vector<int>{0, 0, 0});
    if (seeds.size() != 3) throw std::runtime_error("\"seeds\" needs three bytes");
    const bool wrong_check = file.value("wrong_check", false);
    if (form != "plain") {
        // Scrambled and keyed files come from the shared container writer.
        ContainerOptions options;
        options.form = form == "keyed" ? FileForm::Keyed : FileForm::Scrambled;
        if (form != "keyed" && form != "scrambled") {
            throw std::runtime_error("data file form \"" + form + "\" is not known");
        }
        for (int i = 0; i < 3; ++i) options.seeds[i] = static_cast<uint8_t>(seeds[i]);
        options.utf8 = utf8;
        options.key = file.value("key", std::vector<uint8_t>{});
        options.wrong_check = wrong_check;
        // The header follows the kind: a 20-byte header means a map, letter C means common events,
        // and anything else means a tile set.
        const HeaderSpec header = kind.header_size == 20    ? MapHeader()
                                  : kind.kind_letter == 'C' ? CommonEventHeader()
                                                            : TilesetHeader();
        const auto bytes =
            BuildDataFile(header, std::vector<uint8_t>(body.begin(), body.end()), options);
        return std::string(bytes.begin(), bytes.end());
    }
    std::string header(kind.header_size, '\0');
    // A plain header holds the three seeds at bytes 0, 3 and 9, a U at utf8_offset for UTF-8
    // texts, then the format letters; all other bytes stay zero.
    const size_t seed_offsets[3] = {0, 3, 9};
    for (int i = 0; i < 3; ++i) header[seed_offsets[i]] = static_cast<char>(seeds[i]);
    if (utf8) header[kind.utf8_offset] = 'U';
    if (kind.header_size == 20) {
        header.replace(10, 5, "ZORVM");
    } else {
        header[1] = 'Z';
        header[4] = 'O';
        header[5] = 'R';
        header[7] = 'V';
        header[8] = kind.kind_letter;
    }
    // A plain file is checked only when a seed byte is set.
    if (seeds[0] != 0 || seeds[1] != 0 || seeds[2] != 0 || wrong_check) {
        // The check byte is the body's byte sum modulo 256, one higher when wrong_check is set:
        // body bytes 0x80 and 0x90 give 0x10, or 0x11.
        uint8_t sum = wrong_check ? 1 : 0;
        for (char c : body) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        header[2] = static_cast<char>(sum);
    }
    return header + body;
}

}  // namespace gamebuild
