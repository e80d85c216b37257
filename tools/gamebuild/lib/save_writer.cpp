#include "save_writer.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/random/ms_crt_random.h"
#include "data_writer.h"
#include "scramble_writer.h"
#include "settings_writer.h"

namespace gamebuild {

namespace {

using nlohmann::json;

constexpr int16_t kFormatVersion = 142;
constexpr uint8_t kMarker = 0x19;

int32_t Get(const json& object, const char* key, int32_t fallback) {
    return object.is_object() ? object.value(key, fallback) : fallback;
}

// A route as a new character holds it: animation speed, speed, frequency 3, move type 0,
// flags 3 (both animations), options 2, no commands.
void DefaultRoute(DataWriter& w) {
    for (uint8_t b : {3, 3, 3, 0, 3, 2}) w.Byte(b);
    w.Int32(0);
}

// One character record in the current layout.
void Character(DataWriter& w, const json& c, int32_t id, bool pass_through) {
    w.Int32(id);
    w.Int32(Get(c, "x", 0));
    w.Int32(Get(c, "y", 0));
    w.Int32(0);   // height
    w.Byte(0);    // erased
    w.Int32(-1);  // tile graphic
    w.Text16(c.is_object() ? c.value("graphic", std::string()) : std::string());
    w.Int16(255);  // opacity
    w.Int16(0);    // blend mode
    w.Int16(int16_t(Get(c, "direction", 2)));
    w.Int16(int16_t(Get(c, "pattern", 1)));
    w.Byte(0);  // forced route
    w.Byte(pass_through ? 1 : 0);
    DefaultRoute(w);
    DefaultRoute(w);
    w.Int16(0);  // move type
    w.Int16(int16_t(Get(c, "speed", 3)));
    w.Int16(6);                              // frequency
    w.Int16(2);                              // animation speed
    w.Int16(0);                              // route index
    w.Int16(0);                              // saved route index
    w.Byte(0);                               // direction fix
    w.Byte(0);                               // always on top
    w.Byte(0);                               // turned to the player
    w.Int32(0);                              // kept integers
    w.Byte(1);                               // walking animation
    w.Byte(0);                               // stepping animation
    for (int i = 0; i < 4; ++i) w.Int32(0);  // loop colour, period, phase, kind
    w.Int32(Get(c, "step", 1));
    for (int i = 0; i < 3; ++i) w.Int32(0);  // fade
    w.Int16(0);                              // overlays
    w.Int32(0);                              // forced cell
    w.Byte(0);                               // mask
    w.Int32(0);
    w.Int32(0);  // pixel offsets
    w.Int32(0);  // walk in place
    w.Int16(int16_t(Get(c, "base_pattern", 1)));
    w.Int16(int16_t(Get(c, "page_direction", 2)));
}

void MapSection(DataWriter& w, const json& map) {
    w.Int32(Get(map, "id", -1));
    w.Int32(Get(map, "scroll_x", 0));
    w.Int32(Get(map, "scroll_y", 0));
    // The tiles: "width" x "height" cells of "tile" in each of the three layers, or -1 (the
    // tiles come from the map file) without a size.
    const int32_t width = Get(map, "width", 0);
    const int32_t height = Get(map, "height", 0);
    w.Int32(width);
    w.Int32(height);
    if (width > 0 && height > 0) {
        for (int32_t i = 0; i < 3 * width * height; ++i) w.Int32(Get(map, "tile", 0));
    } else {
        w.Int32(-1);
    }
    w.Text32("");
    for (int i = 0; i < 31; ++i) w.Text32("");
    w.Int32(0);  // tile flags
    w.Int32(0);  // events
    for (int32_t zoom : {0, 0, 0, 0, 100, 100, 0, 0, 0, 0, 100}) w.Int32(zoom);
    w.Int32(0);  // kept list
}

// A new game's SystemState of a 640 x 480 game with 32-pixel chips and data version 0.
void SystemStateSection(DataWriter& w, const json& s) {
    w.Byte(0);
    w.Byte(0);
    w.Int32(Get(s, "play_time", 0));
    w.Int32(0);
    w.Int32(-1);  // BGM
    w.Int32(-1);  // BGS
    const float factor = 1.0f;
    int32_t factor_bits = 0;
    std::memcpy(&factor_bits, &factor, 4);
    w.Int32(factor_bits);
    w.Int32(0);  // frame-skip mode
    for (int32_t v : {0, -1, -1, -1, -1, -1, -1, -1, 0}) w.Int32(v);
    for (int i = 0; i < 9; ++i) w.Int16(0);  // tone
    w.Int16(-1);
    w.Int16(-1);
    for (int i = 0; i < 3; ++i) w.Int16(255);  // flash colour
    w.Int16(-1);
    w.Int16(-1);
    w.Int32(Get(s, "text_size", 22));
    for (int32_t v : {-1, 0, 0}) w.Int32(v);
    for (int32_t v : {-1, 0, 0, 0, 255}) w.Int32(v);
    w.Byte(0);   // move during events
    w.Int16(0);  // player shadow
    w.Int32(16);
    w.Int32(5);
    w.Int16(320);  // pause cursor: 10 and 4.3 chips
    w.Int16(137);
    w.Int16(150);  // string-input box: 4.7 and 12.5 chips
    w.Int16(400);
    for (int32_t v : {120, 1000000, 1}) w.Int32(v);
    w.Byte(1);   // choice window shown
    w.Int32(0);  // view locked
    w.Int32(0);  // text shadow
    w.Int32(0);  // mouse in windows
    w.Int32(-1);
    w.Int32(20);
    w.Byte(0);                               // transition settings
    w.Int32(0);                              // party graphics
    w.Ints({-1, -1, -1, -1, -1});            // follower shadows
    for (int i = 0; i < 5; ++i) w.Int32(0);  // cursor mode, divisors, repeat flags
    for (int32_t v : {144, 16, 145, 32, 146, 64}) w.Int32(v);
    w.Int16(2);  // follower distance
    w.Text16("");
    w.Text16("");
    w.Int32(0);  // frame counter
    for (int i = 0; i < 3; ++i) w.Int32(100);
    for (int music = 0; music < 2; ++music) {
        w.Text16("");
        for (int i = 0; i < 3; ++i) w.Int32(0);
    }
    w.Text16("");
    w.Text16("");
    w.Byte(1);  // mouse cursor shown
    w.Byte(1);  // followers on
    for (int i = 0; i < 3; ++i) w.Text16("");
    w.Int32(0);   // sprite y offset
    w.Int32(1);   // string-input font type
    w.Int32(0);   // route step while moving
    w.Int32(10);  // ruby font size
    w.Int32(0);   // tile list mode
    w.Int32(0);   // crisp picture scaling
    w.Int32(5);   // font weight
    w.Int32(0);   // smooth zoomed map
    w.Int32(0);   // map tiles not saved
    for (int32_t v : {100, 100, 0, 0}) w.Int32(v);
    w.Byte(1);
    w.Byte(1);
    w.Int32(1);  // zoomed-out map display
    for (int i = 0; i < 3 + 24; ++i) w.Int32(0);
    w.Int32(0);     // tile map masked
    w.Int32(-999);  // choice margins before data version 230
    w.Int32(-999);
    w.Int32(-1);  // message language
    w.Text32("");
    w.Texts({"", "", "", "", ""});
    for (int i = 0; i < 14 + 256 + 2; ++i) w.Byte(1);
    w.Int32(1);  // pad button layout
}

void VariablesSection(DataWriter& w, const json& save) {
    const json v = save.value("variables", json::object());
    w.Int32(save.value("random_state", 1));
    w.Int32(0);  // map self variables
    const json sets = v.value("sets", json::array());
    w.Int32(int32_t(sets.size()));
    for (const json& set : sets) w.Ints(set.get<std::vector<int32_t>>());
    const json strings = v.value("strings", json::array());
    w.Int32(int32_t(strings.size()));
    for (const json& text : strings) w.Text32(text.get<std::string>());
    w.Int32(0);  // common self numbers
    w.Int32(0);  // common self texts
}

void PlayerSection(DataWriter& w, const json& player) {
    Character(w, player, -2, false);
    w.Int32(5);
    for (int i = 0; i < 5; ++i) Character(w, json::object(), -3 - i, true);
    w.Byte(0);   // keep formation
    w.Byte(0);   // step recorded
    w.Int32(0);  // step history
    w.Int32(0);  // pixel history
}

void RecordingSection(DataWriter& w, const json& save) {
    if (!save.contains("recording")) {
        w.Byte(0);
        return;
    }
    const json& entries = save.at("recording");
    w.Byte(1);
    w.Int32(int32_t(entries.size()));
    for (const json& entry : entries) {
        const int32_t code = entry.at(0).get<int32_t>();
        w.Byte(uint8_t(code));
        if (code < 250) {
            w.Byte(uint8_t(entry.at(1).get<int32_t>()));
        } else {
            w.Int32(entry.at(1).get<int32_t>());
        }
    }
}

}  // namespace

std::vector<uint8_t> WriteSaveFile(const json& save) {
    DataWriter body;
    body.Byte(kMarker);
    body.Text16(save.value("title", std::string("Game")));
    body.Int16(kFormatVersion);
    MapSection(body, save.value("map", json::object()));
    SystemStateSection(body, save.value("system", json::object()));
    VariablesSection(body, save);
    PlayerSection(body, save.value("player", json::object()));
    body.Int16(0);   // pictures
    body.Byte(111);  // variable database: no types
    body.Int32(0);
    RecordingSection(body, save);
    body.Byte(kMarker);

    std::vector<uint8_t> file(20, 0);
    const std::vector<uint8_t> plain = body.ToVector();
    file.insert(file.end(), plain.begin(), plain.end());
    std::array<uint8_t, 3> keys{};
    std::array<uint8_t, 20> head{};
    if (!save.value("plain", false)) {
        MsCrtRandom random(save.value("key_seed", 1u));
        for (int draw = 0; draw < 2 && keys == std::array<uint8_t, 3>{}; ++draw)
            for (uint8_t& key : keys) key = uint8_t(random.Next() & 0xFF);
        for (uint8_t& b : head) b = uint8_t(random.Next() & 0xFF);
    }
    uint8_t sum = 0;
    for (uint8_t b : plain) sum = uint8_t(sum + b);
    const bool keyed = keys != std::array<uint8_t, 3>{};
    std::copy(head.begin(), head.end(), file.begin());
    file[0] = keys[0];
    file[3] = keys[1];
    file[9] = keys[2];
    file[2] = keyed ? sum : 0;
    file[6] = 'U';
    file[8] = 0;
    if (keyed) ScrambleRange(file, 20, file.size(), keys);
    return file;
}

void WriteSavesFromDescription(const json& description, const std::filesystem::path& target) {
    if (!description.contains("saves")) return;
    for (const json& save : description.at("saves")) {
        if (!save.contains("file")) throw std::runtime_error("a save needs a \"file\"");
        WriteFileBytes(target / save.at("file").get<std::string>(), WriteSaveFile(save));
    }
}

}  // namespace gamebuild
