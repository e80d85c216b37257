#include "data/settings/game_settings.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "core/datafile/data_file.h"
#include "core/datafile/file_bytes.h"
#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/message_box.h"
#include "core/game_state.h"
#include "core/stream/data_stream.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"

namespace {

// Texts of this file pass through a buffer of this many bytes, the NUL included.
constexpr size_t kTextBufferSize = 1024;

// Defaults of byte slots 0 to 34.
constexpr int8_t kDefaultBytes[35] = {32, 8, 8, 1, 60, 1, 0, 3, 0, 0,  // 0-9
                                      0,  6, 6, 0, 0,  4, 4, 1, 0, 1,  // 10-19
                                      0,  0, 1, 1, 1,  1, 1, 1, 1, 1,  // 20-29
                                      1,  1, 1, 1, 0};                 // 30-34

// A count read from the file: a negative one reads nothing, a larger one than the bytes left
// could hold is refused before anything is allocated.
int32_t CheckedCount(const DataStream& stream, int32_t count, size_t item_size) {
    if (count <= 0) return 0;
    stream.RequireItems(count, item_size);
    return count;
}

std::string ProgramNameMessage(std::string_view before, std::string_view after) {
    std::string key(before);
    key += kProgramFileName;
    key += after;
    return key;
}

// The looked-up text naming this program as it is called, where the key names the file.
std::string NamingThisProgram(std::string text) {
    for (size_t at = text.find(kProgramFileName); at != std::string::npos;
         at = text.find(kProgramFileName, at + kProgramName.size()))
        text.replace(at, kProgramFileName.size(), kProgramName);
    return text;
}

void ShowCannotRead(std::string_view path) {
    const std::string key = ProgramNameMessage(
        "基本情報データ %s が見つかりません。\r\n\r\n以下のどちらかの理由が考えられます。\r\n\r\n"
        "・ファイルが存在しない。\r\n・暗号化ファイルと",
        "のバージョンが異なる。");
    ShowMessageBox(LookupMessageText("読み込みエラー"),
                   FormatMessageText(NamingThisProgram(LookupMessageText(key)), {path}),
                   MessageBoxButtons::OkCancel);
}

std::string VersionText(int value) {
    return FormatMessageText("%d.%02d", {value / 100, value % 100});
}

void ShowNewerEditor(int editor_version, int program_version) {
    std::string key = ProgramNameMessage(
        "編集されたゲームデータのバージョンより",
        "のバージョンの方が\r\n古いため、クラッシュする可能性があります。\r\nその場合は新しい");
    key += kProgramFileName;
    key += "を使用してください。\r\n\r\nゲームデータのバージョン:%s\r\n";
    key += kProgramFileName;
    key += "のバージョン:%s";
    ShowMessageBox(LookupMessageText("エラー"),
                   FormatMessageText(NamingThisProgram(LookupMessageText(key)),
                                     {VersionText(editor_version), VersionText(program_version)}),
                   MessageBoxButtons::Ok);
}

// Cuts a UTF-8 text to what fits the text buffer, at a character boundary.
void FitTextBuffer(std::string& text) {
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    if (text.size() < kTextBufferSize) return;
    size_t cut = kTextBufferSize - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
}

int16_t ReadInt16(DataStream& stream) {
    const uint8_t low = stream.ReadByte();
    const uint8_t high = stream.ReadByte();
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// The int16 at `offset` of the file, or nullopt when it lies outside.
std::optional<int16_t> Int16At(const DataStream& stream, int64_t offset) {
    if (offset < 0) return std::nullopt;
    const int low = stream.ByteAt(static_cast<size_t>(offset));
    const int high = low < 0 ? -1 : stream.ByteAt(static_cast<size_t>(offset) + 1);
    if (high < 0) return std::nullopt;
    return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

// Text slot 2: character i is the file byte at the sum of the i-th values of two int16
// arrays. Stops at the first place that lies outside the file.
std::string AssembleText(const DataStream& stream, int32_t length, int32_t first, int32_t second) {
    std::string text;
    for (int64_t i = 0; i < length; ++i) {
        const std::optional<int16_t> a = Int16At(stream, first + 2 * i);
        const std::optional<int16_t> b = a ? Int16At(stream, second + 2 * i) : std::nullopt;
        if (!b) break;
        const int64_t at = static_cast<int64_t>(*a) + *b;
        const int value = at < 0 ? -1 : stream.ByteAt(static_cast<size_t>(at));
        if (value < 0) break;
        text += static_cast<char>(value);
    }
    return text;
}

template <class T>
void GrowTo(std::vector<T>& list, int64_t count) {
    if (static_cast<int64_t>(list.size()) < count) list.resize(static_cast<size_t>(count));
}

}  // namespace

const std::string& GameSettingsRecord::Text(size_t slot) const {
    static const std::string empty;
    return slot < Texts.size() ? Texts[slot] : empty;
}

GameSettingsRecord& GameSettings() {
    return Game().Part<GameSettingsRecord>();
}

void ResetGameSettings(GameSettingsRecord& settings, int program_version) {
    settings.Bytes.assign(std::begin(kDefaultBytes), std::end(kDefaultBytes));
    settings.Shorts.assign(22, 0);
    for (int speed = 0; speed < 7; ++speed) {
        settings.Shorts[2 * speed + 1] = static_cast<int16_t>(1 << speed);
        settings.Shorts[2 * speed + 2] = static_cast<int16_t>(1 << speed);
    }
    settings.Shorts[kDataVersionSlot] = 10000;
    settings.Shorts[kGameWidthSlot] = 640;
    settings.Shorts[kGameHeightSlot] = 480;
    settings.Shorts[kEditorVersionSlot] = static_cast<int16_t>(program_version);
    settings.Shorts[kLoadingGaugeXSlot] = 0;
    settings.Shorts[kLoadingGaugeYSlot] = 0;
    // Slots 3 to 7, 9 and 10 keep what they held (empty in a new record).
    settings.Texts.resize(13);
    settings.Texts[kGameTitleSlot] = LookupMessageText("新規ゲーム名");
    settings.Texts[kStartupTextSlot] = "0000-0000";
    settings.Texts[kAssembledTextSlot].clear();
    settings.Texts[kTitlePlusSlot].clear();
    settings.Texts[kStartupTitleTemplateSlot].clear();
    settings.Texts[kWindowTitleTemplateSlot].clear();
}

bool LoadGameSettings(GameSettingsRecord& settings, std::string_view path, bool warn,
                      int program_version, std::string_view system_language_name) {
    std::optional<DataFileRead> file = ReadDataFileStart(path);
    if (!file) {
        if (warn) ShowCannotRead(path);
        return false;
    }
    // A second run over the whole file starts from the record and the languages as they were,
    // and says once that the editor is newer.
    const GameSettingsRecord before = file->Whole() ? GameSettingsRecord{} : settings;
    const int code_page_before = CodePageIndex();
    const int language_before = MessageLanguage();
    bool again = false;
    bool newer_shown = false;
    std::optional<OpenedDataFile> opened;
    const bool read = ParseDataFile(*file, [&] {
        if (std::exchange(again, true)) {
            settings = before;
            SetCodePageIndex(code_page_before);
            SetMessageLanguage(language_before);
        }
        opened = OpenDataFileBody(file->bytes, kGameSettingsFileLayout);
        if (!opened) {
            if (warn) ShowCannotRead(path);
            return false;
        }
        settings.IsGameDataUtf8 = opened->utf8 ? 1 : 0;
        DataStream stream = file->Stream();
        stream.position = opened->body_start;
        stream.text_is_utf8 = opened->utf8;
        int32_t version_offset = 0;
        try {
            const int32_t byte_count = CheckedCount(stream, stream.ReadInt32(), 1);
            GrowTo(settings.Bytes, byte_count);
            for (int32_t i = 0; i < byte_count; ++i) {
                settings.Bytes[static_cast<size_t>(i)] = static_cast<int8_t>(stream.ReadByte());
            }

            ApplyGameLanguageSettings(settings.Byte(kCodePageSetting),
                                      settings.Byte(kMessageLanguageSetting));
            // The rest of the start shows its messages in the language it ends with.
            SetMessageLanguage(
                LanguageAfterReinitialisation(MessageLanguage(), system_language_name));

            // A text takes 4 bytes at least (a length of 0): the bytes left bound its count
            // alone, and its 32 bytes of memory stay eight times what its bytes were.
            const int32_t text_count = CheckedCount(stream, stream.ReadInt32(), 4);
            GrowTo(settings.Texts, text_count);
            for (int32_t i = 0; i < text_count; ++i) {
                std::string text = stream.ReadText();
                FitTextBuffer(text);
                settings.Texts[static_cast<size_t>(i)] = std::move(text);
            }

            version_offset = stream.ReadInt32();
            const int32_t assembled_length = stream.ReadInt32();
            const int32_t short_count = CheckedCount(stream, stream.ReadInt32(), 2);
            GrowTo(settings.Shorts, short_count);
            for (int32_t i = 0; i < short_count; ++i) {
                settings.Shorts[static_cast<size_t>(i)] = ReadInt16(stream);
            }

            const int editor_version = settings.Short(kEditorVersionSlot);
            if (warn && editor_version > program_version && !std::exchange(newer_shown, true)) {
                ShowNewerEditor(editor_version, program_version);
            }

            const int32_t first_array = stream.ReadInt32();
            const int32_t second_array = stream.ReadInt32();
            GrowTo(settings.Texts, kAssembledTextSlot + 1);
            settings.Texts[kAssembledTextSlot] =
                AssembleText(stream, assembled_length, first_array, second_array);
        } catch (const DataStreamError&) {
            if (warn) ShowCannotRead(path);
            return false;
        }

        const int version = version_offset < 0 ? -1 : stream.ByteAt(size_t(version_offset));
        if (version != 0xC2 && version != 0xC3) {
            ShowErrorScreen(false,
                            LookupMessageText("基本情報データ Game.dat が破損しているか、"
                                              "この実行ファイルが古くて読み込めません"),
                            "", "");
            return false;
        }
        return true;
    });
    if (!read) return false;

    for (size_t slot = 1; slot <= 14 && slot < settings.Shorts.size(); ++slot) {
        if (settings.Shorts[slot] < 1) settings.Shorts[slot] = 1;
    }
    GrowTo(settings.Shorts, kGameHeightSlot + 1);
    int16_t& width = settings.Shorts[kGameWidthSlot];
    int16_t& height = settings.Shorts[kGameHeightSlot];
    width = std::clamp<int16_t>(width, 100, 1920);
    height = std::clamp<int16_t>(height, 100, 1440);
    if (settings.Byte(kCustomScreenSizeFlag) == 0) {
        width = static_cast<int16_t>(settings.Byte(kChipSizeSetting) * 20);
        height = static_cast<int16_t>(settings.Byte(kChipSizeSetting) * 15);
    }
    if (!opened->utf8 && settings.Shorts[kDataVersionSlot] > 9999) {
        settings.Shorts[kDataVersionSlot] = 229;
    }
    return true;
}
