#pragma once

// A braced list of one item passed to a json parameter arrives as a one-item array under one
// compiler and as the item itself under another. Fixture helpers that take lists pass them
// through AsList so both mean a list.

#include <nlohmann/json.hpp>

namespace test_support {

inline nlohmann::json AsList(nlohmann::json items) {
    if (items.is_object()) return nlohmann::json::array({std::move(items)});
    return items;
}

}  // namespace test_support
