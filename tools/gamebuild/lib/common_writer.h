#pragma once

// Writes "CommonEvent.dat" and extra common-event files from JSON:
//   file:  {"utf8":true, "code_page":932, "form":"plain", "seeds":[0,0,0], "version":0x90,
//           "trailer":0x90, "events":[event, ...]}
//   event: {"marker":1, "id":0, "name":"", "trigger":0x20, "condition_variable":2000000,
//           "condition_value":0, "options":[0,0], "commands":[...], "extra_bytes":[0],
//           "note":"", "sections":4,
//           "settings":{"texts":[...], "bytes":[...], "text_lists":[[...]], "int_lists":[[...]],
//                       "ints":[...]},
//           "extra_value":0, "self_variable_names":[...up to 100], "extra_text":"",
//           "return_text":"", "return_variable":-1}
// "sections" is how many parts follow the note: 0 none, 1 the settings block, 2 also the self
// variable names, 3 also the extra text, 4 also the return setting. "markers" replaces the
// marker bytes of the chain (one more than the parts written, the first after the note).

#include <nlohmann/json.hpp>
#include <string>

namespace gamebuild {

std::string WriteCommonEventFile(const nlohmann::json& file);
// The extra file: a magic number choosing the text encoding, the count, the records.
std::string WriteExtraCommonEventFile(const nlohmann::json& file);

}  // namespace gamebuild
