#pragma once

// Writes a database: the ".dat" file (item codes and rows, in the newest or an older record
// layout) and the ".project" file (names, descriptions, item settings, initial values).

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scramble_writer.h"

namespace gamebuild {

struct DbRowSpec {
    std::vector<int32_t> ints;
    std::vector<std::string> texts;
};

// Record layouts of a type in the ".dat" file.
enum class DbRecordLayout {
    Named,   // marker -2, naming mode, item count
    Marked,  // marker -1, item count (no naming mode)
    Oldest,  // item count only
};

struct DbTypeSpec {
    std::string name;
    std::string description;
    std::vector<std::string> item_names;
    std::vector<int32_t> item_codes;  // 1000 + k integer cell k, 2000 + k text cell k
    std::vector<std::string> data_names;
    std::vector<DbRowSpec> rows;
    int32_t naming_mode = 0;
    DbRecordLayout layout = DbRecordLayout::Named;
    std::vector<int32_t> item_defaults;
    std::vector<uint8_t> setting_bytes;
    std::vector<std::string> setting_texts;
    std::vector<std::vector<std::string>> setting_text_lists;
    std::vector<std::vector<int32_t>> setting_int_lists;
};

struct DatabaseFileSpec {
    std::vector<DbTypeSpec> types;
    uint8_t version = 0xC1;  // 0xC0 writes the short ".project" records
    uint8_t trailer = 0xC1;
    ContainerOptions container;  // a keyed file's first key byte seeds the ".project" XOR
    int code_page = 932;         // of the texts when container.utf8 is false
};

std::vector<uint8_t> WriteDatabaseDat(const DatabaseFileSpec& spec);
std::vector<uint8_t> WriteDatabaseProject(const DatabaseFileSpec& spec);
// Byte offsets in the ".dat" file where each type record starts, then the trailer's offset.
std::vector<size_t> DatabaseDatRecordOffsets(const DatabaseFileSpec& spec);

// Writes <data_folder>/<base_name>.dat and .project.
void WriteDatabaseFiles(const DatabaseFileSpec& spec, const std::filesystem::path& data_folder,
                        const std::string& base_name);

// From a database description: container options ("form", "seeds", "key", "utf8",
// "wrong_check", "code_page"), "version", "trailer" and "types", each with "name",
// "description", "naming_mode", "layout" ("named", "marked", "oldest"), "items" (each "name",
// "kind" "int" or "text", optional "default" and "code") and "rows" (each optional "name" and
// "cells", one per item in item order).
DatabaseFileSpec DatabaseFromJson(const nlohmann::json& database);

// Writes the databases the description has: "system_database", "user_database",
// "variable_database".
void WriteDatabasesFromDescription(const nlohmann::json& description,
                                   const std::filesystem::path& data_folder);

}  // namespace gamebuild
