/*
 * Turns the description's "settings" object into the bytes of Game.dat. GameSettingsFromJson
 * starts from the new-game defaults and applies whole lists, then slot overrides.
 * WriteGameSettingsFile lays out the body with a DataWriter, and BuildDataFile wraps it. The body
 * holds placeholders for the version offset and the two array offsets, which are patched once the
 * tail's positions are known. These offsets count from the start of the file, so they add the
 * header and any key block.
 */
#include "settings_writer.h"

#include <fstream>
#include <stdexcept>

namespace gamebuild {

GameSettingsFile DefaultGameSettingsFile() {
    GameSettingsFile file;
    file.bytes = {32, 8, 8, 0, 60, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0, 4, 4, 1,
                  0,  1, 0, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    file.shorts = {0, 1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, 320, 640, 480, 100, 0, 0};
    file.texts = {"Game", "0000-0000", "", "", "", "", "", "", "", "", "", "", ""};
    return file;
}

std::vector<uint8_t> WriteGameSettingsFile(const GameSettingsFile& file) {
    const ContainerOptions& options = file.container;
    // Offsets in the file count the header and a keyed file's key block.
    const size_t body_at =
        10 + (options.form == FileForm::Keyed ? 9 + options.key.size() : size_t{0});
    DataWriter body(options.utf8 ? 0 : file.code_page);
    body.Int32(static_cast<int32_t>(file.bytes.size()));
    for (int8_t b : file.bytes) body.Byte(static_cast<uint8_t>(b));
    body.Int32(static_cast<int32_t>(file.texts.size()));
    for (const std::string& text : file.texts) body.Text32(text);
    // This placeholder is later patched with the file offset of the version byte.
    const size_t version_field = body.size();
    body.Int32(0);
    // The number of assembled letters, which is also the length of each offset array.
    const int32_t length = static_cast<int32_t>(file.assembled.size());
    body.Int32(length);
    body.Int32(static_cast<int32_t>(file.shorts.size()));
    for (int16_t s : file.shorts) body.Int16(s);
    // Two placeholders, later patched with the file offsets of the first and second arrays.
    const size_t arrays_field = body.size();
    body.Int32(0);
    body.Int32(0);

    // The tail: the letters of the assembled text, the two arrays, the version byte.
    const size_t letters_at = body.size();
    for (char c : file.assembled) body.Byte(static_cast<uint8_t>(c));
    const size_t first_at = body.size();
    // Letter i gets (i*5)%11 in the second array and the letter's file offset minus that in the
    // first, so their sum is the letter's offset. For i = 3: second = 15 % 11 = 4, first = body_at
    // + letters_at + 3 - 4. Offsets are narrowed to int16, so offsets above 32767 wrap.
    for (int32_t i = 0; i < length; ++i) {
        const int32_t second_value = (i * 5) % 11;
        body.Int16(static_cast<int16_t>(body_at + letters_at + i - second_value));
    }
    const size_t second_at = body.size();
    for (int32_t i = 0; i < length; ++i) body.Int16(static_cast<int16_t>((i * 5) % 11));
    const size_t version_at = body.size();
    body.Byte(file.version_byte);

    // body_at + body.size() is the whole file's size, so the outside form points 100 bytes past
    // the end of the file.
    body.PatchInt32(version_field, file.version_offset_outside
                                       ? static_cast<int32_t>(body_at + body.size() + 100)
                                       : static_cast<int32_t>(body_at + version_at));
    body.PatchInt32(arrays_field, static_cast<int32_t>(body_at + first_at));
    body.PatchInt32(arrays_field + 4, static_cast<int32_t>(body_at + second_at));
    // The game-settings header has check offset -1, so no check byte is written and wrong_check
    // has no effect here.
    return BuildDataFile(GameSettingsHeader(), body.ToVector(), options);
}

ContainerOptions ContainerFromJson(const nlohmann::json& description) {
    ContainerOptions options;
    // A missing "form" means plain; any unknown name throws.
    const std::string form = description.value("form", std::string("plain"));
    if (form == "plain") {
        options.form = FileForm::Plain;
    } else if (form == "keyed") {
        options.form = FileForm::Keyed;
    } else if (form == "scrambled") {
        options.form = FileForm::Scrambled;
    } else {
        throw std::runtime_error("unknown file form \"" + form + "\"");
    }
    if (description.contains("seeds")) {
        const auto& seeds = description.at("seeds");
        if (!seeds.is_array() || seeds.size() != 3) {
            throw std::runtime_error("\"seeds\" must be a list of three bytes");
        }
        for (size_t i = 0; i < 3; ++i) options.seeds[i] = seeds[i].get<uint8_t>();
    }
    // Without "key", a keyed file still gets a key block, with length 0 and no key bytes.
    if (description.contains("key"))
        options.key = description.at("key").get<std::vector<uint8_t>>();
    options.utf8 = description.value("utf8", true);
    options.wrong_check = description.value("wrong_check", false);
    return options;
}

namespace {

template <class T>
void ApplySlots(std::vector<T>& list, const nlohmann::json& overrides) {
    // The object's keys are slot numbers as text, and std::stoul throws on non-numeric ones. "-1"
    // wraps to a huge number and is rejected by the limit.
    for (const auto& [slot, value] : overrides.items()) {
        const size_t index = std::stoul(slot);
        if (index >= 10000) throw std::runtime_error("slot number too large: " + slot);
        // Growing fills the new slots with zero or empty values. {"40": 5} over the 35 default
        // bytes gives 41 slots, with slots 35 to 39 zero.
        if (list.size() <= index) list.resize(index + 1);
        list[index] = value.template get<T>();
    }
}

}  // namespace

GameSettingsFile GameSettingsFromJson(const nlohmann::json& settings) {
    if (!settings.is_object()) throw std::runtime_error("\"settings\" must be an object");
    // The order matters: defaults first, then container options, then whole lists, then slot
    // overrides, so "set_*" edits the lists given in the same object.
    GameSettingsFile file = DefaultGameSettingsFile();
    file.container = ContainerFromJson(settings);
    file.code_page = settings.value("code_page", 932);
    if (settings.contains("bytes")) file.bytes = settings.at("bytes").get<std::vector<int8_t>>();
    if (settings.contains("shorts")) {
        file.shorts = settings.at("shorts").get<std::vector<int16_t>>();
    }
    if (settings.contains("texts")) {
        file.texts = settings.at("texts").get<std::vector<std::string>>();
    }
    if (settings.contains("set_bytes")) ApplySlots(file.bytes, settings.at("set_bytes"));
    if (settings.contains("set_shorts")) ApplySlots(file.shorts, settings.at("set_shorts"));
    if (settings.contains("set_texts")) ApplySlots(file.texts, settings.at("set_texts"));
    file.version_byte = settings.value("version_byte", uint8_t{0xC2});
    file.assembled = settings.value("assembled", std::string());
    return file;
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Creates any missing parent folders. Failure is detected from the stream state after the
    // write.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteGameSettingsFromDescription(const nlohmann::json& description,
                                      const std::filesystem::path& data_folder) {
    // Without "settings", no Game.dat is written.
    if (!description.contains("settings")) return;
    WriteFileBytes(data_folder / "BasicData" / "Game.dat",
                   WriteGameSettingsFile(GameSettingsFromJson(description.at("settings"))));
}

}  // namespace gamebuild
