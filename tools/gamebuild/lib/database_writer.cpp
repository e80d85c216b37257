/*
 * Turns a database description into the two files a database is stored as: a ".dat" file with each
 * type's item codes and rows, and a ".project" file with names, descriptions, per-item settings
 * and defaults. DatabaseFromJson builds one DatabaseFileSpec, and both writers read that same
 * spec, so types, items and rows keep one order in both files. DatBody serves both
 * WriteDatabaseDat and DatabaseDatRecordOffsets, so the offsets describe the very bytes the writer
 * emits.
 */
#include "database_writer.h"

#include <stdexcept>

#include "settings_writer.h"

namespace gamebuild {

namespace {

// The spec's code_page applies only to a non-UTF-8 container; a UTF-8 container passes 0 to the
// writer instead.
int CodePageOf(const DatabaseFileSpec& spec) {
    return spec.container.utf8 ? 0 : spec.code_page;
}

// A record is a layout prefix (-2, naming mode, count; -1, count; or the count alone), the item
// codes, the row count, then the rows. Each row writes all its integer cells before all its text
// cells, so items text, int, text come out as int, text, text.
void WriteTypeRecord(DataWriter& out, const DbTypeSpec& type) {
    const int32_t item_count = static_cast<int32_t>(type.item_codes.size());
    switch (type.layout) {
        case DbRecordLayout::Named:
            out.Int32(-2);
            out.Int32(type.naming_mode);
            out.Int32(item_count);
            break;
        case DbRecordLayout::Marked:
            out.Int32(-1);
            out.Int32(item_count);
            break;
        case DbRecordLayout::Oldest:
            out.Int32(item_count);
            break;
    }
    for (int32_t code : type.item_codes) out.Int32(code);
    out.Int32(static_cast<int32_t>(type.rows.size()));
    for (const DbRowSpec& row : type.rows) {
        for (int32_t value : row.ints) out.Int32(value);
        for (const std::string& text : row.texts) out.Text32(text);
    }
}

// The body is a version byte, an int32 type count, the type records and a trailer byte. When
// offsets is given it receives each record's start and then the trailer's, counted from the body
// start; the first record is at 5.
DataWriter DatBody(const DatabaseFileSpec& spec, std::vector<size_t>* offsets) {
    DataWriter body(CodePageOf(spec));
    body.Byte(spec.version);
    body.Int32(static_cast<int32_t>(spec.types.size()));
    for (const DbTypeSpec& type : spec.types) {
        if (offsets != nullptr) offsets->push_back(body.size());
        WriteTypeRecord(body, type);
    }
    if (offsets != nullptr) offsets->push_back(body.size());
    body.Byte(spec.trailer);
    return body;
}

}  // namespace

std::vector<uint8_t> WriteDatabaseDat(const DatabaseFileSpec& spec) {
    return BuildDataFile(DatabaseHeader(), DatBody(spec, nullptr).ToVector(), spec.container);
}

std::vector<size_t> DatabaseDatRecordOffsets(const DatabaseFileSpec& spec) {
    std::vector<size_t> offsets;
    DatBody(spec, &offsets);
    // Shifts body offsets by the bytes before the body: 10, plus 9 and the key length when keyed;
    // with a 4-byte key the first record lands at 5 + 23 = 28.
    const size_t body_at =
        10 + (spec.container.form == FileForm::Keyed ? 9 + spec.container.key.size() : size_t{0});
    for (size_t& offset : offsets) offset += body_at;
    return offsets;
}

std::vector<uint8_t> WriteDatabaseProject(const DatabaseFileSpec& spec) {
    DataWriter out(CodePageOf(spec));
    out.Int32(static_cast<int32_t>(spec.types.size()));
    for (const DbTypeSpec& type : spec.types) {
        out.Text32(type.name);
        out.Int32(static_cast<int32_t>(type.item_names.size()));
        for (const std::string& name : type.item_names) out.Text32(name);
        out.Int32(static_cast<int32_t>(type.data_names.size()));
        for (const std::string& name : type.data_names) out.Text32(name);
        out.Text32(type.description);
        // Version 0xC0 ends each type's record after its description, leaving out every settings
        // list and the item defaults.
        if (spec.version == 0xC0) continue;
        out.Int32(static_cast<int32_t>(type.setting_bytes.size()));
        for (uint8_t b : type.setting_bytes) out.Byte(b);
        out.Int32(static_cast<int32_t>(type.setting_texts.size()));
        for (const std::string& text : type.setting_texts) out.Text32(text);
        out.Int32(static_cast<int32_t>(type.setting_text_lists.size()));
        for (const auto& list : type.setting_text_lists) {
            out.Int32(static_cast<int32_t>(list.size()));
            for (const std::string& text : list) out.Text32(text);
        }
        out.Int32(static_cast<int32_t>(type.setting_int_lists.size()));
        for (const auto& list : type.setting_int_lists) {
            out.Int32(static_cast<int32_t>(list.size()));
            for (int32_t value : list) out.Int32(value);
        }
        out.Int32(static_cast<int32_t>(type.item_defaults.size()));
        for (int32_t value : type.item_defaults) out.Int32(value);
    }
    std::vector<uint8_t> bytes = out.ToVector();
    if (spec.container.form == FileForm::Keyed) {
        // The seed is the first key byte read as signed, or 0 for an empty key; plain and
        // scrambled forms leave the bytes as written.
        const int8_t seed =
            spec.container.key.empty() ? 0 : static_cast<int8_t>(spec.container.key[0]);
        XorProjectFile(bytes, seed);
    }
    return bytes;
}

void WriteDatabaseFiles(const DatabaseFileSpec& spec, const std::filesystem::path& data_folder,
                        const std::string& base_name) {
    WriteFileBytes(data_folder / (base_name + ".dat"), WriteDatabaseDat(spec));
    WriteFileBytes(data_folder / (base_name + ".project"), WriteDatabaseProject(spec));
}

namespace {

DbRecordLayout LayoutFromName(const std::string& name) {
    if (name == "named") return DbRecordLayout::Named;
    if (name == "marked") return DbRecordLayout::Marked;
    if (name == "oldest") return DbRecordLayout::Oldest;
    throw std::runtime_error("unknown database record layout \"" + name + "\"");
}

// Each item adds a name, a code, a default and one empty entry to each settings list, and
// setting_bytes gets one zero per item, so all per-item lists share the item count.
DbTypeSpec TypeFromJson(const nlohmann::json& json) {
    DbTypeSpec type;
    type.name = json.value("name", std::string());
    type.description = json.value("description", std::string());
    type.naming_mode = json.value("naming_mode", 0);
    type.layout = LayoutFromName(json.value("layout", std::string("named")));
    std::vector<int> kinds;
    int32_t next_int = 1000;
    int32_t next_text = 2000;
    for (const auto& item : json.value("items", nlohmann::json::array())) {
        const std::string kind = item.value("kind", std::string("int"));
        if (kind != "int" && kind != "text") {
            throw std::runtime_error("item kind must be \"int\" or \"text\", not \"" + kind + "\"");
        }
        kinds.push_back(kind == "int" ? 1 : 2);
        type.item_names.push_back(item.value("name", std::string()));
        // Default codes count integer and text items apart: items int, text, int get 1000, 2000,
        // 1001. An explicit "code" replaces the number, but the counter still advances.
        const int32_t code = kind == "int" ? next_int++ : next_text++;
        type.item_codes.push_back(item.value("code", code));
        type.item_defaults.push_back(item.value("default", 0));
        type.setting_texts.emplace_back();
        type.setting_text_lists.emplace_back();
        type.setting_int_lists.emplace_back();
    }
    type.setting_bytes.assign(type.item_names.size(), 0);
    for (const auto& row : json.value("rows", nlohmann::json::array())) {
        type.data_names.push_back(row.value("name", std::string()));
        const auto cells = row.value("cells", nlohmann::json::array());
        DbRowSpec spec;
        // Cells go by item position; missing trailing cells take the item's default or an empty
        // text, and extra cells are ignored. A cell of the wrong JSON type makes get throw.
        for (size_t i = 0; i < kinds.size(); ++i) {
            const bool given = i < cells.size();
            if (kinds[i] == 1) {
                spec.ints.push_back(given ? cells[i].get<int32_t>() : type.item_defaults[i]);
            } else {
                spec.texts.push_back(given ? cells[i].get<std::string>() : std::string());
            }
        }
        type.rows.push_back(std::move(spec));
    }
    return type;
}

}  // namespace

DatabaseFileSpec DatabaseFromJson(const nlohmann::json& database) {
    if (!database.is_object()) throw std::runtime_error("a database must be an object");
    DatabaseFileSpec spec;
    spec.container = ContainerFromJson(database);
    spec.code_page = database.value("code_page", 932);
    spec.version = database.value("version", uint8_t{0xC1});
    // The trailer defaults to the version byte, so 0xC1 when neither is given.
    spec.trailer = database.value("trailer", spec.version);
    for (const auto& type : database.value("types", nlohmann::json::array())) {
        spec.types.push_back(TypeFromJson(type));
    }
    return spec;
}

void WriteDatabasesFromDescription(const nlohmann::json& description,
                                   const std::filesystem::path& data_folder) {
    // Each key maps to a fixed base name under the data folder; keys the description lacks are
    // skipped and write no files.
    const std::pair<const char*, const char*> databases[] = {
        {"system_database", "BasicData/SysDataBase"},
        {"user_database", "BasicData/DataBase"},
        {"variable_database", "BasicData/CDataBase"},
    };
    for (const auto& [key, base_name] : databases) {
        if (description.contains(key)) {
            WriteDatabaseFiles(DatabaseFromJson(description.at(key)), data_folder, base_name);
        }
    }
}

}  // namespace gamebuild
