/*
 * Turns JSON event descriptions into common-event file bytes, giving every absent field a default
 * so an empty object still yields a full record. WriteRecord writes one event through an
 * EventByteWriter: fixed header fields, the command list, extra bytes and note, then a chain of
 * marker bytes with one optional part between each pair. WriteCommonEventFile frames the records
 * with a version byte, a count and a trailer and passes them to FinishDataFile.
 * WriteExtraCommonEventFile frames them with a magic number and a count only.
 */
#include "common_writer.h"

#include <stdexcept>
#include <vector>

#include "event_writer.h"

namespace gamebuild {

namespace {

// A missing key gives the fallback; a present key must hold a number, or the json get throws.
int64_t IntOf(const nlohmann::json& object, const char* key, int64_t fallback) {
    return object.contains(key) ? object.at(key).get<int64_t>() : fallback;
}

void WriteTexts(EventByteWriter& out, const nlohmann::json& texts) {
    out.Int32(static_cast<int64_t>(texts.size()));
    for (const auto& text : texts) out.Text(text.get<std::string>());
}

void WriteInts(EventByteWriter& out, const nlohmann::json& values) {
    out.Int32(static_cast<int64_t>(values.size()));
    for (const auto& value : values) out.Int32(value.get<int64_t>());
}

nlohmann::json ListOf(size_t count, const nlohmann::json& entry) {
    return nlohmann::json(std::vector<nlohmann::json>(count, entry));
}

// Five lists, each after its int32 count, in the order texts, bytes, text lists, int lists, ints;
// the defaults are 11 empty texts, 10 zero bytes, 10 empty text lists, 10 empty int lists and 5
// zeros.
void WriteSettingsBlock(EventByteWriter& out, const nlohmann::json& settings) {
    WriteTexts(out, settings.value("texts", ListOf(11, "")));
    const auto bytes = settings.value("bytes", ListOf(10, 0));
    out.Int32(static_cast<int64_t>(bytes.size()));
    for (const auto& value : bytes) out.Byte(value.get<int>());
    const auto text_lists = settings.value("text_lists", ListOf(10, nlohmann::json::array()));
    out.Int32(static_cast<int64_t>(text_lists.size()));
    for (const auto& list : text_lists) WriteTexts(out, list);
    const auto int_lists = settings.value("int_lists", ListOf(10, nlohmann::json::array()));
    out.Int32(static_cast<int64_t>(int_lists.size()));
    for (const auto& list : int_lists) WriteInts(out, list);
    WriteInts(out, settings.value("ints", ListOf(5, 0)));
}

// One marker more than the parts written: sections 2 gives three markers, 0x90 each, around the
// settings block and the self variable names.
std::vector<int> DefaultMarkers(int64_t sections) {
    switch (sections) {
        case 0:
            return {0x8E};
        case 1:
            return {0x8F, 0x8F};
        case 2:
            return {0x90, 0x90, 0x90};
        case 3:
            return {0x90, 0x90, 0x91, 0x91};
        case 4:
            return {0x90, 0x90, 0x91, 0x92, 0x92};
        default:
            throw std::runtime_error("\"sections\" is 0 to 4");
    }
}

void WriteRecord(EventByteWriter& out, const nlohmann::json& event) {
    out.Byte(static_cast<int>(IntOf(event, "marker", 1)));
    out.Int32(IntOf(event, "id", 0));
    out.Byte(static_cast<int>(IntOf(event, "trigger", 0x20)));
    out.Int32(IntOf(event, "condition_variable", 2000000));
    out.Int32(IntOf(event, "condition_value", 0));
    const auto options = event.value("options", std::vector<int>{0, 0});
    if (options.size() != 2) throw std::runtime_error("\"options\" needs two bytes");
    out.Byte(options[0]);
    out.Byte(options[1]);
    out.Text(event.value("name", std::string()));
    // The last argument is true unless the event sets "raw_commands".
    WriteEventCommandList(out, event.value("commands", nlohmann::json::array()),
                          !event.value("raw_commands", false));
    const auto extra = event.value("extra_bytes", nlohmann::json::array({0}));
    out.Int32(static_cast<int64_t>(extra.size()));
    for (const auto& value : extra) out.Byte(value.get<int>());
    // The note follows only a non-empty extra byte list; an explicit [] writes a zero count and no
    // note.
    if (!extra.empty()) out.Text(event.value("note", std::string()));

    // Explicit "markers" win over "sections"; either way k markers write k - 1 parts.
    const auto markers = event.contains("markers") ? event.at("markers").get<std::vector<int>>()
                                                   : DefaultMarkers(IntOf(event, "sections", 4));
    if (markers.empty() || markers.size() > 5) throw std::runtime_error("1 to 5 markers");
    out.Byte(markers[0]);
    // Each part is written followed by its own marker, so markers [a, b, c] give a, settings, b,
    // extra value and names, c.
    for (size_t part = 1; part < markers.size(); ++part) {
        switch (part) {
            case 1:
                WriteSettingsBlock(out, event.value("settings", nlohmann::json::object()));
                break;
            case 2: {
                out.Int32(IntOf(event, "extra_value", 0));
                auto names = event.value("self_variable_names", std::vector<std::string>());
                if (names.size() > 100) throw std::runtime_error("100 self variable names");
                // Exactly 100 names are always written, the missing ones as empty texts.
                names.resize(100);
                for (const auto& name : names) out.Text(name);
                break;
            }
            case 3:
                out.Text(event.value("extra_text", std::string()));
                break;
            case 4:
                out.Text(event.value("return_text", std::string()));
                out.Int32(IntOf(event, "return_variable", -1));
                break;
        }
        out.Byte(markers[part]);
    }
}

}  // namespace

std::string WriteCommonEventFile(const nlohmann::json& file) {
    const bool utf8 = file.value("utf8", true);
    EventByteWriter out(utf8, file.value("code_page", 932));
    const auto events = file.value("events", nlohmann::json::array());
    out.Byte(static_cast<int>(IntOf(file, "version", 0x90)));
    // "count" may be set apart from the events, so the count written need not match the records
    // that follow.
    out.Int32(IntOf(file, "count", static_cast<int64_t>(events.size())));
    for (const auto& event : events) WriteRecord(out, event);
    out.Byte(static_cast<int>(IntOf(file, "trailer", 0x90)));
    return FinishDataFile(file, kCommonEventFileKind, utf8, std::move(out.bytes()));
}

std::string WriteExtraCommonEventFile(const nlohmann::json& file) {
    const bool utf8 = file.value("utf8", true);
    EventByteWriter out(utf8, file.value("code_page", 932));
    const auto events = file.value("events", nlohmann::json::array());
    // The default magic differs only in its lowest byte, 0x6D for UTF-8 texts and 0x6C otherwise.
    out.Int32(IntOf(file, "magic", utf8 ? 0x030C386D : 0x030C386C));
    out.Int32(IntOf(file, "count", static_cast<int64_t>(events.size())));
    for (const auto& event : events) WriteRecord(out, event);
    // No trailer byte here, and the bytes do not go through FinishDataFile.
    return std::move(out.bytes());
}

}  // namespace gamebuild
