#pragma once

// A sound list of a game's system database (BGM, BGS or SE) for games built in a test: the
// first entry plays `file`, then ten empty ones, as the editor leaves them.

#include <nlohmann/json.hpp>
#include <string>

namespace test_support {

inline nlohmann::json SystemSoundList(const char* name, const std::string& file) {
    using nlohmann::json;
    json rows = json::array({json::object({{"cells", json::array({file, 0, 0, 0})}})});
    for (int i = 0; i < 10; ++i)
        rows.push_back(json::object({{"cells", json::array({"", 0, 0, 0})}}));
    auto item = [](const char* n, const char* kind) {
        return json::object({{"name", n}, {"kind", kind}});
    };
    return json::object({{"name", name},
                         {"items", json::array({item("File", "text"), item("Volume", "int"),
                                                item("Pitch", "int"), item("Item3", "int")})},
                         {"rows", rows}});
}

}  // namespace test_support
